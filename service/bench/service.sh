# Sourced by the bench scripts: starts the service on a fresh data folder on
# loopback and signs in as its first superadmin. Needs $service, $port and
# $data; sets $pid, $base and $token, and names the first property $larkspur.
# A script that sets $server_cpus (a taskset list) starts the service on those
# cores alone.
larkspur=b3ac1eab-5b2d-4e2a-9c1a-111111111111

start_signed_in() {
  local name=$1
  # Every request is logged; the log goes to a file so the terminal is not the bottleneck.
  env BRIMHALE_LISTEN="127.0.0.1:$port" BRIMHALE_DATA_DIR="$data/service" \
    BRIMHALE_ADMIN_EMAIL=bench@brimhale.local BRIMHALE_ADMIN_PASSWORD=bench-password-1 \
    BRIMHALE_ACCESS_TOKEN_TTL=3600 ${server_cpus:+taskset -c "$server_cpus"} "$service" \
    >"$data/stdout.log" 2>"$data/stderr.log" &
  pid=$!
  base="http://127.0.0.1:$port"
  # The first start hashes the superadmin password: allow it a while.
  for _ in $(seq 400); do curl -s -o /dev/null "$base/api/v1/" && break; sleep 0.05; done
  token=$(curl -sf -X POST "$base/api/v1/auth/login" -H 'Content-Type: application/json' \
    -d '{"email":"bench@brimhale.local","password":"bench-password-1"}' |
    sed -n 's/.*"accessToken":"\([^"]*\)".*/\1/p')
  [ -n "$token" ] || { echo "$name: sign-in failed" >&2; exit 1; }
}
