#!/usr/bin/env bash
# Front-desk and report figures over BENCH_BOOKINGS (100,000) seeded bookings on
# the two properties (not a test): the bookings page, a guest-name search, the
# dashboard's counts, and the two reports over 31 days, each under wrk.
#   bench/bookings.sh <brimhale-service> <brimhale-testkit>
# BENCH_CONNECTIONS (16), BENCH_THREADS (4) and BENCH_DURATION (10s) as for run-wrk.sh.
set -euo pipefail
# shellcheck source=service.sh
source "$(dirname "$0")/service.sh"

service=${1:?usage: bookings.sh <brimhale-service> <brimhale-testkit>}
testkit=${2:?usage: bookings.sh <brimhale-service> <brimhale-testkit>}
bookings=${BENCH_BOOKINGS:-100000}
connections=${BENCH_CONNECTIONS:-16}
threads=${BENCH_THREADS:-4}
duration=${BENCH_DURATION:-10s}
port=${BENCH_PORT:-4791}

data=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

mkdir -p "$data/service"
guest=$("$testkit" bench-bookings --data-dir "$data/service" --count $((bookings / 2)))
echo "bookings.sh: $bookings bookings seeded, half on each property"

start_signed_in bookings.sh

run() {
  local name=$1 query=$2
  local url="$base$query&propertyId=$larkspur"
  local status
  status=$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer $token" "$url")
  [ "$status" = 200 ] || { echo "bookings.sh: $query answered $status" >&2; exit 1; }
  echo "== $name: GET $query ($connections connections, $threads threads, $duration)"
  wrk -t"$threads" -c"$connections" -d"$duration" --latency -H "Authorization: Bearer $token" "$url" |
    grep -E '^ +(50|99)%|Requests/sec'
}

run "bookings page" "/api/v1/admin/bookings?page=1&pageSize=20"
run "guest search" "/api/v1/admin/bookings?search=$guest&page=1&pageSize=20"
run "dashboard: all" "/api/v1/admin/bookings?page=1&pageSize=5"
run "dashboard: pending" "/api/v1/admin/bookings?status=pending_payment&page=1&pageSize=1"
run "dashboard: confirmed" "/api/v1/admin/bookings?status=confirmed&page=1&pageSize=1"
run "dashboard: checking in" "/api/v1/admin/bookings?status=confirmed&from=2030-06-15&to=2030-06-15&page=1&pageSize=1"
run "occupancy, 31 days" "/api/v1/admin/reports/occupancy?from=2030-06-01&to=2030-07-01"
run "revenue, 31 days" "/api/v1/admin/reports/revenue?from=2030-06-01&to=2030-07-01"
