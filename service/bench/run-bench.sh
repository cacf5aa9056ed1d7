#!/usr/bin/env bash
# The service under load and under attack, on loopback (figures, not a test).
#   bench/run-bench.sh <path to brimhale-service>
# 1. the authenticated (empty) rooms list at 16 and at 256 connections;
# 2. a normal client at BENCH_RATE (2000) requests/s while 1,000 idle and
#    1,000 slow-drip connections are held (bench/hostile-load.py, with the
#    paced-client built beside the service);
# 3. the 200-room list at 16 connections, beside nginx serving the same bytes
#    from a file, with the cores the service kept busy; then the bare root
#    path beside nginx serving its few bytes; each with its ratio;
# 4. the service's resident memory after all of it.
# BENCH_DURATION (10s) is the length of each wrk run; BENCH_PARTS ("1 2 3 4")
# picks parts. The machine's load is
# printed first: other work on it moves every figure.
# The load generators (wrk, one thread per core it has, and the hostile and
# paced clients) run on BENCH_CLIENT_CPUS, by default the last two cores
# (none kept apart below four), so they cannot take the cores the server
# needs. The service and nginx run alike on BENCH_SERVER_CPUS, by default
# every core.
set -euo pipefail

# The cores a taskset list names ("0-3,6" gives 0 1 2 3 6).
cores_of() {
  local part
  for part in ${1//,/ }; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}
# What this shell may run on, as a taskset list.
allowed=$(taskset -pc $$ | sed 's/.*: //')
mapfile -t cores < <(cores_of "$allowed")
if [ -n "${BENCH_CLIENT_CPUS:-}" ]; then
  client_cpus=$BENCH_CLIENT_CPUS
elif [ "${#cores[@]}" -ge 4 ]; then
  client_cpus="${cores[-2]},${cores[-1]}"
else
  client_cpus=""
fi
server_cpus=${BENCH_SERVER_CPUS:-}
client_threads=$(cores_of "${client_cpus:-$allowed}" | wc -l)
client=() server=()
if [ -n "$client_cpus" ]; then client=(taskset -c "$client_cpus"); fi
if [ -n "$server_cpus" ]; then server=(taskset -c "$server_cpus"); fi

# shellcheck source=service.sh
source "$(dirname "$0")/service.sh"

service=${1:?usage: run-bench.sh <path to brimhale-service>}
here=$(cd "$(dirname "$0")" && pwd)
duration=${BENCH_DURATION:-10s}
rate=${BENCH_RATE:-2000}
port=${BENCH_PORT:-4790}
nginx_port=$((port + 1))
ulimit -n "$(ulimit -Hn)"

data=$(mktemp -d)
cleanup() {
  [ -n "${nginx_pid:-}" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

echo "bench: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "bench: load generators on cores ${client_cpus:-$allowed} ($client_threads wrk threads);" \
  "the service and nginx (worker_processes auto) on cores ${server_cpus:-$allowed}"
start_signed_in run-bench
list="/api/v1/admin/rooms?propertyId=$larkspur"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss() { awk '/VmRSS/ {printf "%.1f MB", $2 / 1024}' "/proc/$1/status"; }
# wrk <connections> <url> [header]: one line with requests/s, p50 and p99.
load() {
  local connections=$1 url=$2
  shift 2
  local threads=$((connections < client_threads ? connections : client_threads))
  "${client[@]}" wrk -t"$threads" -c"$connections" -d"$duration" --latency "$@" "$url" |
    awk '/Requests\/sec/ {rps = $2} /^ +50%/ {p50 = $2} /^ +99%/ {p99 = $2} /Non-2xx/ {bad = $NF}
         END {printf "%8.0f req/s  p50 %-8s p99 %-8s%s\n", rps, p50, p99, bad ? "  non-2xx " bad : ""}'
}

parts=" ${BENCH_PARTS:-1 2 3 4} "
part() { [[ $parts == *" $1 "* ]]; }

if part 1; then
echo "1. authenticated rooms list (empty), $duration each"
for c in 16 256; do printf '   %3d connections: %s' "$c" "$(load "$c" "$base$list" -H "Authorization: Bearer $token")"; echo; done
fi

if part 2; then
echo "2. normal client at $rate/s with 1,000 idle and 1,000 slow-drip connections held"
"${client[@]}" python3 "$here/hostile-load.py" "$(dirname "$service")/paced-client" "$port" "$list" "$token" --rate "$rate" --seconds 10 | sed 's/^/   /'
fi

if part 3; then
echo "3. the 200-room list at 16 connections, beside nginx serving the same bytes (load average $(cut -d' ' -f1-3 /proc/loadavg))"
BENCH_TYPES=100 "$here/seed-inventory.sh" "$base" "$token" "$larkspur" | sed 's/^/   /'
mkdir -p "$data/www" "$data/nginx"
curl -sf -H "Authorization: Bearer $token" "$base$list" -o "$data/www/rooms.json"
# The root path names no route: its answer is the short 404 envelope.
curl -s "$base/api/v1/" -o "$data/www/root.json"
echo "   answer: $(stat -c %s "$data/www/rooms.json") bytes"
# nginx's workers may run as another user; the service's own folder stays private.
chmod 755 "$data" "$data/www" && chmod 644 "$data/www/rooms.json" "$data/www/root.json"
cat >"$data/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $data/nginx/nginx.pid;
error_log $data/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $data/nginx/body;
  proxy_temp_path $data/nginx/proxy;
  fastcgi_temp_path $data/nginx/fastcgi;
  uwsgi_temp_path $data/nginx/uwsgi;
  scgi_temp_path $data/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    location / { root $data/www; default_type application/json; }
  }
}
CONF
"${server[@]}" /usr/sbin/nginx -p "$data/nginx" -c "$data/nginx/nginx.conf" -e "$data/nginx/error.log" -g 'daemon off;' &
nginx_pid=$!
for _ in $(seq 100); do curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/rooms.json" && break; sleep 0.05; done
cmp -s <(curl -sf "http://127.0.0.1:$nginx_port/rooms.json") "$data/www/rooms.json" ||
  { echo "run-bench: nginx does not serve the list" >&2; exit 1; }

hz=$(getconf CLK_TCK)
before=$(ticks "$pid")
started=$(date +%s.%N)
ours=$(load 16 "$base$list" -H "Authorization: Bearer $token")
echo "   service: $ours"
busy=$(awk -v a="$before" -v b="$(ticks "$pid")" -v hz="$hz" -v t0="$started" -v t1="$(date +%s.%N)" \
  'BEGIN {printf "%.1f", (b - a) / hz / (t1 - t0)}')
echo "   service kept $busy cores busy"
theirs=$(load 16 "http://127.0.0.1:$nginx_port/rooms.json")
echo "   nginx:   $theirs"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {split(a, x, " "); split(b, y, " "); printf "%.2f", (y[1] > 0 ? x[1] / y[1] : 0)}'; }
echo "   the 200-room list at $(ratio "$ours" "$theirs")x nginx static"
echo "   the root path ($(stat -c %s "$data/www/root.json") bytes) beside nginx serving the same bytes from a file"
ours=$(load 16 "$base/api/v1/")
echo "   service: $ours"
theirs=$(load 16 "http://127.0.0.1:$nginx_port/root.json")
echo "   nginx:   $theirs"
echo "   the root path at $(ratio "$ours" "$theirs")x nginx serving a small file"
fi

if part 4; then echo "4. service resident memory after the run: $(rss "$pid")"; fi
