#!/usr/bin/env bash
# Load figures for an authenticated GET on loopback (not a test).
#   bench/run-wrk.sh <path to brimhale-service>
# BENCH_PATH (default /api/v1/admin/rooms), BENCH_CONNECTIONS (16),
# BENCH_THREADS (4) and BENCH_DURATION (10s) adjust the run; BENCH_QUERY adds
# query parameters, and BENCH_SEED names a command run first with the base
# address, the token and the property (bench/seed-inventory.sh fills lists).
set -euo pipefail

service=${1:?usage: run-wrk.sh <path to brimhale-service>}
path=${BENCH_PATH:-/api/v1/admin/rooms}
connections=${BENCH_CONNECTIONS:-16}
threads=${BENCH_THREADS:-4}
duration=${BENCH_DURATION:-10s}
port=${BENCH_PORT:-4790}
larkspur=b3ac1eab-5b2d-4e2a-9c1a-111111111111

data=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

# Every request is logged; the log goes to a file so the terminal is not the bottleneck.
env BRIMHALE_LISTEN="127.0.0.1:$port" BRIMHALE_DATA_DIR="$data" \
  BRIMHALE_ADMIN_EMAIL=bench@brimhale.local BRIMHALE_ADMIN_PASSWORD=bench-password-1 \
  BRIMHALE_ACCESS_TOKEN_TTL=3600 "$service" >"$data/stdout.log" 2>"$data/stderr.log" &
pid=$!

base="http://127.0.0.1:$port"
for _ in $(seq 100); do curl -s -o /dev/null "$base/api/v1/" && break; sleep 0.05; done

token=$(curl -sf -X POST "$base/api/v1/auth/login" -H 'Content-Type: application/json' \
  -d '{"email":"bench@brimhale.local","password":"bench-password-1"}' |
  sed -n 's/.*"accessToken":"\([^"]*\)".*/\1/p')
[ -n "$token" ] || { echo "run-wrk: sign-in failed" >&2; exit 1; }

if [ -n "${BENCH_SEED:-}" ]; then "$BENCH_SEED" "$base" "$token" "$larkspur"; fi

url="$base$path?propertyId=$larkspur${BENCH_QUERY:+&$BENCH_QUERY}"
status=$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer $token" "$url")
[ "$status" = 200 ] || { echo "run-wrk: GET $path answered $status, not 200" >&2; exit 1; }

echo "wrk: GET $path (authenticated), $connections connections, $threads threads, $duration"
wrk -t"$threads" -c"$connections" -d"$duration" --latency -H "Authorization: Bearer $token" "$url"
