#!/usr/bin/env bash
# Front-desk and report figures over BENCH_BOOKINGS (100,000) seeded bookings on
# the two properties (not a test):
# 1. the first booking change after seeding (the lapsed holds it may meet);
# 2. every list and report the console reads, each under wrk at
#    BENCH_CONNECTIONS (16): the bookings pages, the search, the in-house
#    list and its room-number filter, the dashboard's counts and overdue
#    arrivals, a month of check-ins, the two reports over 31 and 366 days;
# 3. sign-in, a single read, a walk-in and a status move, called one after
#    the other (bench/front-desk-load.py probe), alone and then while 32
#    connections read the 366-day revenue report and 32 read page 2500,
#    side by side;
# 4. 400 connections without a token, each sending a 5 MiB upload: how long
#    after the header the answer came and the service's memory meanwhile;
# 5. one client holding 10,500 idle connections while another opens 200;
# 6. BENCH_HELD (1000) signed-in connections each sending half of a 5 MiB
#    upload and holding it: the service's memory, all of it and its own
#    (RssAnon), before and while they are held;
# 7. a cheap read (the property's settings, one call after the other) alone,
#    and while BENCH_UPLOADERS (16) connections upload a progressive 4000 x
#    4000 JPEG (made with ImageMagick) over and over: p50 and p99;
# 8. the desk's reads (page 1, a search by code, a dashboard count, the
#    in-house list) alone and while 64 connections read the 366-day revenue
#    report.
#   bench/bookings.sh <brimhale-service> <brimhale-testkit>
# BENCH_THREADS (4) and BENCH_DURATION (10s) as for run-wrk.sh; BENCH_PARTS
# ("1 2 3 8 4 5 6 7") picks parts, BENCH_ROUNDS (100) the rounds of part 3;
# BENCH_SEEDED names a folder seeded before (see below) to start from a copy of. The load
# generators run on BENCH_CLIENT_CPUS (by default the last two cores); the
# machine's load is printed before each part, since other work moves every figure.
set -euo pipefail
# shellcheck source=service.sh
source "$(dirname "$0")/service.sh"

service=${1:?usage: bookings.sh <brimhale-service> <brimhale-testkit>}
testkit=${2:?usage: bookings.sh <brimhale-service> <brimhale-testkit>}
here=$(cd "$(dirname "$0")" && pwd)
bookings=${BENCH_BOOKINGS:-100000}
connections=${BENCH_CONNECTIONS:-16}
threads=${BENCH_THREADS:-4}
duration=${BENCH_DURATION:-10s}
port=${BENCH_PORT:-4791}
ulimit -n "$(ulimit -Hn)"
mapfile -t cores < <(seq 0 $(($(nproc) - 1)))
client_cpus=${BENCH_CLIENT_CPUS:-$([ "${#cores[@]}" -ge 4 ] && echo "${cores[-2]},${cores[-1]}" || true)}
client=()
if [ -n "$client_cpus" ]; then client=(taskset -c "$client_cpus"); fi
load_average() { cut -d' ' -f1-3 /proc/loadavg; }

data=$(mktemp -d)
readers=()
cleanup() {
  for r in "${readers[@]}"; do kill "$r" 2>/dev/null || true; done
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

mkdir -p "$data/service"
if [ -n "${BENCH_SEEDED:-}" ]; then
  # A data folder seeded before (with what the seeding printed in seeded.txt beside it), copied:
  # two builds compared on the very same bookings, without seeding twice.
  cp -a "$BENCH_SEEDED/service/." "$data/service/"
  seeded=$(cat "$BENCH_SEEDED/seeded.txt")
else
  seeded=$("$testkit" bench-bookings --data-dir "$data/service" --count $((bookings / 2)))
fi
guest=$(sed -n 1p <<<"$seeded")
echo "bookings.sh: $bookings bookings seeded, half on each property; $(nproc) cores, load generators on" \
  "${client_cpus:-every core}"

start_signed_in bookings.sh
auth=(-H "Authorization: Bearer $token")
scope="propertyId=$larkspur"
# One of the property's booking codes, as a clerk might type it: in lower case, blanks around it.
code=$(awk -v p="$larkspur" '$1 == p {print tolower($2)}' <<<"$seeded")
[ -n "$code" ] || { echo "bookings.sh: no booking code seeded" >&2; exit 1; }
room_type=$(curl -sf "${auth[@]}" "$base/api/v1/admin/room-types?$scope&pageSize=1" |
  sed -n 's/.*"data":\[{[^]]*"id":"\([^"]*\)".*/\1/p')
[ -n "$room_type" ] || { echo "bookings.sh: no room type to book" >&2; exit 1; }

parts=" ${BENCH_PARTS:-1 2 3 8 4 5 6 7} "
part() { [[ $parts == *" $1 "* ]]; }

if part 1; then
echo "1. the first booking change after seeding (load average $(load_average))"
first=$(curl -s -o /dev/null -w '%{http_code} %{time_total}' "${auth[@]}" -H 'Content-Type: application/json' \
  -X POST "$base/api/v1/admin/bookings/manual?$scope" \
  -d "{\"roomTypeId\":\"$room_type\",\"checkInDate\":\"2033-06-01\",\"checkOutDate\":\"2033-06-02\",\
\"guestFirstName\":\"First\",\"guestLastName\":\"Change\",\"guestEmail\":\"first@example.com\",\
\"guestPhone\":\"0712345678\",\"paymentCollected\":\"none\"}")
awk -v r="$first" 'BEGIN {split(r, a, " "); printf "   a walk-in: %s in %.0f ms\n", a[1], a[2] * 1000}'
fi

# measure <connections> <path and query>: requests/s, p50 and p99 (ms) of a wrk run.
measure() {
  local url="$base$2&$scope"
  local status
  status=$(curl -s -o /dev/null -w '%{http_code}' "${auth[@]}" "$url")
  [ "$status" = 200 ] || { echo "bookings.sh: $2 answered $status" >&2; exit 1; }
  # Answers slower than wrk's own 2 s are counted too, not dropped as timeouts.
  "${client[@]}" wrk -t"$threads" -c"$1" -d"$duration" --timeout 10s --latency "${auth[@]}" "$url" |
    awk 'function ms(v) {
           if (v ~ /us$/) return v * 0.001; if (v ~ /ms$/) return v + 0; if (v ~ /m$/) return v * 60000
           return v * 1000 }
      /Requests\/sec/ {rps = $2} /^ +50%/ {p50 = ms($2)} /^ +99%/ {p99 = ms($2)}
      END {printf "%.0f %.2f %.2f\n", rps, p50, p99}'
}
# run <name> <path and query>: one line with requests/s, p50 and p99 at $connections, and the
# p99 beside that of the first read run (bookings page 1).
first_p99=
run() {
  local rps p50 p99
  read -r rps p50 p99 < <(measure "$connections" "$2")
  first_p99=${first_p99:-$p99}
  awk -v name="$1" -v rps="$rps" -v p50="$p50" -v p99="$p99" -v first="$first_p99" 'BEGIN {
    printf "   %-34s %8.0f req/s  p50 %8.2f ms  p99 %8.2f ms  (p99 x%.1f of page 1)\n", name, rps, p50, p99,
      (first > 0 ? p99 / first : 0) }'
}

if part 2; then
echo "2. each read at $connections connections, $duration (load average $(load_average))"
run "bookings page 1" "/api/v1/admin/bookings?page=1&pageSize=20"
run "bookings page 2500" "/api/v1/admin/bookings?page=2500&pageSize=20"
run "guest search" "/api/v1/admin/bookings?search=$guest&page=1&pageSize=20"
run "search by booking code" "/api/v1/admin/bookings?search=%20$code%20&page=1&pageSize=20"
run "search + status" "/api/v1/admin/bookings?status=confirmed&search=$guest&page=1&pageSize=20"
run "search + month" "/api/v1/admin/bookings?search=$guest&from=2030-06-01&to=2030-06-30&page=1&pageSize=20"
run "in house (100)" "/api/v1/admin/bookings?status=checked_in&pageSize=100"
run "in house, roomNumber filter" "/api/v1/admin/bookings?status=checked_in&roomNumber=101&pageSize=100"
run "dashboard: all" "/api/v1/admin/bookings?page=1&pageSize=5"
run "dashboard: pending" "/api/v1/admin/bookings?status=pending_payment&page=1&pageSize=1"
run "dashboard: confirmed" "/api/v1/admin/bookings?status=confirmed&page=1&pageSize=1"
run "dashboard: checking in" "/api/v1/admin/bookings?status=confirmed&from=2030-06-15&to=2030-06-15&page=1&pageSize=1"
run "dashboard: overdue arrivals" "/api/v1/admin/bookings?status=confirmed&to=2030-06-14&pageSize=50"
run "check-ins over a month" "/api/v1/admin/bookings?from=2030-06-01&to=2030-06-30&page=1&pageSize=20"
run "occupancy, 31 days" "/api/v1/admin/reports/occupancy?from=2030-06-01&to=2030-07-01"
run "revenue, 31 days" "/api/v1/admin/reports/revenue?from=2030-06-01&to=2030-07-01"
run "occupancy, 366 days" "/api/v1/admin/reports/occupancy?from=2030-01-01&to=2031-01-01"
run "revenue, 366 days" "/api/v1/admin/reports/revenue?from=2030-01-01&to=2031-01-01"
fi

probe() {
  "${client[@]}" python3 "$here/front-desk-load.py" probe "$port" "$token" "$larkspur" "$room_type" --offset "$1" \
    --rounds "${BENCH_ROUNDS:-100}"
}
if part 3; then
echo "3. cheap calls alone, and while 32 connections read the 366-day revenue report and 32 page 2500"
echo "   (load average $(load_average))"
alone=$(probe 0)
for query in "/api/v1/admin/reports/revenue?from=2030-01-01&to=2031-01-01" \
  "/api/v1/admin/bookings?page=2500&pageSize=20"; do
  "${client[@]}" wrk -t2 -c32 -d600s "${auth[@]}" "$base$query&$scope" >/dev/null &
  readers+=($!)
done
sleep 2
loaded=$(probe 1)
for r in "${readers[@]}"; do kill "$r" 2>/dev/null || true; done
wait "${readers[@]}" 2>/dev/null || true
readers=()
printf '   %-14s %-24s %-24s %s\n' "" "alone: p50 / p99" "under readers" "p99 ratio"
paste -d'|' <(echo "$alone") <(echo "$loaded") | awk -F'|' '
  $1 == "failed calls" {printf "   failed calls: %s alone, %s under readers\n", $2, $4; next}
  {printf "   %-14s %8.2f / %8.2f ms  %8.2f / %8.2f ms  x%.1f\n", $1, $2, $3, $6, $7, $7 / $3}'

fi

if part 8; then
echo "8. the desk's reads alone, and while 64 connections read the 366-day revenue report"
echo "   (load average $(load_average))"
desk=("bookings page 1|/api/v1/admin/bookings?page=1&pageSize=20"
  "search by booking code|/api/v1/admin/bookings?search=%20$code%20&page=1&pageSize=20"
  "dashboard: confirmed|/api/v1/admin/bookings?status=confirmed&page=1&pageSize=1"
  "in house (100)|/api/v1/admin/bookings?status=checked_in&pageSize=100")
alone=()
for d in "${desk[@]}"; do alone+=("$(measure "$connections" "${d#*|}")"); done
"${client[@]}" wrk -t2 -c64 -d600s "${auth[@]}" \
  "$base/api/v1/admin/reports/revenue?from=2030-01-01&to=2031-01-01&$scope" >/dev/null &
readers+=($!)
sleep 2
echo "   load average $(load_average) with the readers on"
printf '   %-26s %-24s %-24s %s\n' "" "alone: p50 / p99" "under readers" "p99 ratio"
for i in "${!desk[@]}"; do
  read -r _ a50 a99 <<<"${alone[$i]}"
  read -r _ l50 l99 < <(measure "$connections" "${desk[$i]#*|}")
  awk -v n="${desk[$i]%%|*}" -v a50="$a50" -v a99="$a99" -v l50="$l50" -v l99="$l99" 'BEGIN {
    printf "   %-26s %8.2f / %8.2f ms  %8.2f / %8.2f ms  x%.1f\n", n, a50, a99, l50, l99, (a99 > 0 ? l99 / a99 : 0) }'
done
for r in "${readers[@]}"; do kill "$r" 2>/dev/null || true; done
wait "${readers[@]}" 2>/dev/null || true
readers=()
fi

if part 4; then
echo "4. 400 connections without a token, each sending a 5 MiB upload (load average $(load_average))"
"${client[@]}" python3 "$here/front-desk-load.py" uploads "$port" "$pid" | sed 's/^/   /'
# The service's own measure: from the request's first byte to its answer (the access log).
grep -E '^POST /api/v1/admin/media/upload 401 ' "$data/stderr.log" | awk '{sub(/ms$/, "", $4); print $4}' | sort -n |
  awk '{v[NR] = $1} END {if (NR) printf "   the service answered them %.1f ms (p50), %.1f ms (p99), %.1f ms (max) after their first byte\n",
    v[int(NR * 0.5 + 0.5)], v[int(NR * 0.99 + 0.5)], v[NR]}'

fi

if part 5; then
echo "5. one client holding 10,500 idle connections (load average $(load_average))"
"${client[@]}" python3 "$here/front-desk-load.py" crowd "$port" | sed 's/^/   /'
fi

if part 6; then
echo "6. ${BENCH_HELD:-1000} signed-in uploads, half sent and held (load average $(load_average))"
"${client[@]}" python3 "$here/front-desk-load.py" held-uploads "$port" "$pid" "$token" "$larkspur" \
  --connections "${BENCH_HELD:-1000}" | sed 's/^/   /'
sleep 1
fi

if part 7; then
convert -size 4000x4000 gradient:navy-orange -interlace JPEG -quality 85 "$data/progressive.jpg"
echo "7. a cheap read alone and while ${BENCH_UPLOADERS:-16} connections upload a progressive 4000 x 4000 JPEG" \
  "($(($(stat -c %s "$data/progressive.jpg") / 1024)) KiB) (load average $(load_average))"
"${client[@]}" python3 "$here/front-desk-load.py" decodes "$port" "$token" "$larkspur" "$data/progressive.jpg" \
  --uploaders "${BENCH_UPLOADERS:-16}" | awk -F'|' '
  NF == 4 {printf "   %-10s p50 %8.2f ms  p99 %8.2f ms  (%d calls)\n", $1, $2, $3, $4; p99[$1] = $3; next}
  {printf "   %s: %s\n", $1, $2}
  END {if (p99["alone"] > 0) printf "   p99 ratio x%.1f\n", p99["decoding"] / p99["alone"]}'
echo "   (load average $(load_average))"
fi
