#!/usr/bin/env bash
# Load figures for an authenticated GET on loopback (not a test).
#   bench/run-wrk.sh <path to brimhale-service>
# BENCH_PATH (default /api/v1/admin/rooms), BENCH_CONNECTIONS (16),
# BENCH_THREADS (4) and BENCH_DURATION (10s) adjust the run; BENCH_QUERY adds
# query parameters, and BENCH_SEED names a command run first with the base
# address, the token and the property (bench/seed-inventory.sh fills lists).
set -euo pipefail
# shellcheck source=service.sh
source "$(dirname "$0")/service.sh"

service=${1:?usage: run-wrk.sh <path to brimhale-service>}
path=${BENCH_PATH:-/api/v1/admin/rooms}
connections=${BENCH_CONNECTIONS:-16}
threads=${BENCH_THREADS:-4}
duration=${BENCH_DURATION:-10s}
port=${BENCH_PORT:-4790}

data=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

start_signed_in run-wrk

if [ -n "${BENCH_SEED:-}" ]; then "$BENCH_SEED" "$base" "$token" "$larkspur"; fi

url="$base$path?propertyId=$larkspur${BENCH_QUERY:+&$BENCH_QUERY}"
status=$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer $token" "$url")
[ "$status" = 200 ] || { echo "run-wrk: GET $path answered $status, not 200" >&2; exit 1; }

echo "wrk: GET $path (authenticated), $connections connections, $threads threads, $duration"
wrk -t"$threads" -c"$connections" -d"$duration" --latency -H "Authorization: Bearer $token" "$url"
