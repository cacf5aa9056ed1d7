#!/usr/bin/env bash
# Redraws the application's icon files from primitives (ImageMagick + Python).
# The committed files are the result. The build makes the executable's and
# the desktop's sizes from 128x128@2x.png with tools/icon_images.cpp; its
# 32-pixel image and icon file are committed here too, so the installer's
# files show exactly what the executable and its windows show.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 1024x1024 master: brown rounded square on cream (fully opaque), a light
# building with a door and two rows of windows.
convert -size 1024x1024 xc:'#F4EDE4' \
  -fill '#845F44' -draw 'roundrectangle 24,24 999,999 200,200' \
  -fill '#F4EDE4' -draw 'polygon 512,170 250,360 774,360' \
  -draw 'rectangle 290,360 734,840' \
  -fill '#845F44' \
  -draw 'rectangle 350,420 450,520' -draw 'rectangle 574,420 674,520' \
  -draw 'rectangle 350,580 450,680' -draw 'rectangle 574,580 674,680' \
  -draw 'rectangle 462,700 562,840' \
  "$tmp/master.png"

render() {  # size output
  convert "$tmp/master.png" -filter Lanczos -resize "$1x$1" -alpha set -channel A -evaluate set 100% +channel \
    -strip -define png:color-type=6 -define png:bit-depth=8 "PNG32:$2"
}

for s in 16 24 32 48 64 128 256 512; do render "$s" "$tmp/$s.png"; done
cp "$tmp/128.png" 128x128.png
cp "$tmp/256.png" 128x128@2x.png
c++ -std=c++20 -O2 ../tools/icon_images.cpp -lpng -o "$tmp/icon-images"
"$tmp/icon-images" 128x128@2x.png "$tmp/built"
cp "$tmp/built/icon-32.png" 32x32.png
cp "$tmp/built/app.ico" icon.ico

python3 - "$tmp" <<'PY'
import struct, sys
tmp = sys.argv[1]
read = lambda s: open(f"{tmp}/{s}.png", "rb").read()

# Apple icon container: PNG payloads under their size codes.
chunks = b""
for code, s in [(b"icp4", 16), (b"icp5", 32), (b"icp6", 64), (b"ic07", 128), (b"ic08", 256), (b"ic09", 512)]:
    data = read(s)
    chunks += code + struct.pack(">I", len(data) + 8) + data
open("icon.icns", "wb").write(b"icns" + struct.pack(">I", len(chunks) + 8) + chunks)
PY
