#!/usr/bin/env bash
# Fills one property's lists for bench/run-wrk.sh through the API:
# BENCH_TYPES (100) room types, each with three images and two rooms.
#   seed-inventory.sh <base address> <access token> <property id>
set -euo pipefail
base=${1:?usage: seed-inventory.sh <base> <token> <property>}
token=${2:?}
property=${3:?}
types=${BENCH_TYPES:-100}
auth="Authorization: Bearer $token"
json="Content-Type: application/json"
q="propertyId=$property"

png=$(mktemp --suffix=.png)
trap 'rm -f "$png"' EXIT
# A real one-pixel PNG: uploads are decoded.
base64 -d >"$png" <<<'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=='
url=$(curl -sf -H "$auth" -F "file=@$png;type=image/png" "$base/api/v1/admin/media/upload?$q" |
  sed -n 's/.*"url":"\([^"]*\)".*/\1/p')
[ -n "$url" ] || { echo "seed-inventory: upload failed" >&2; exit 1; }

for i in $(seq "$types"); do
  id=$(curl -sf -H "$auth" -H "$json" "$base/api/v1/admin/room-types?$q" -d "{\"slug\":\"bench-$i\",
    \"name\":\"Bench Room $i\",\"description\":\"A room for the benchmark.\",\"bedType\":\"double\",
    \"bedConfiguration\":\"\",\"maxAdults\":2,\"maxChildren\":1,\"totalUnits\":5,\"basePrice\":8500.5,
    \"attributes\":{\"tagline\":\"Quiet\",\"amenities\":[\"Garden View\",\"Free Wi-Fi\"]}}" |
    sed -n 's/.*"id":"\([0-9a-f-]\{36\}\)","images".*/\1/p')
  [ -n "$id" ] || { echo "seed-inventory: room type $i was refused" >&2; exit 1; }
  for _ in 1 2 3; do
    curl -sf -o /dev/null -H "$auth" -H "$json" "$base/api/v1/admin/room-types/$id/images?$q" \
      -d "{\"url\":\"$url\",\"isCover\":false}"
  done
  for j in 1 2; do
    curl -sf -o /dev/null -H "$auth" -H "$json" "$base/api/v1/admin/rooms?$q" \
      -d "{\"roomTypeId\":\"$id\",\"roomNumber\":\"$i-$j\",\"floor\":\"1\"}"
  done
done
echo "seed-inventory: $types room types, $((types * 3)) images, $((types * 2)) rooms"
