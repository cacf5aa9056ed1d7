#!/usr/bin/env bash
# Installs the build into a folder of its own and checks what the desktop
# needs there: the executable, its bridge extension, the entry and one icon
# per hicolor size.
#   check-install.sh <cmake> <build folder> <prefix> <identifier> "<sizes>"
set -euo pipefail
cmake=$1 build=$2 prefix=$3 id=$4 sizes=$5
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "check-install: $*" >&2; exit 1; }

[ -x "$prefix/bin/brimhale-os" ] || fail "bin/brimhale-os is missing or not executable"
# The installed executable looks for the bridge extension here.
[ -f "$prefix/lib/brimhale-os/web-extensions/libbrimhale-bridge-extension.so" ] ||
  fail "lib/brimhale-os/web-extensions/libbrimhale-bridge-extension.so is missing"
entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "share/applications/$id.desktop is missing"
[ "$(head -n1 "$entry")" = "[Desktop Entry]" ] || fail "$entry does not start with its group"
for line in "Type=Application" "Name=Brimhale OS" "Exec=brimhale-os" "Icon=$id" "Terminal=false"; do
  grep -qxF "$line" "$entry" || fail "$entry lacks \"$line\""
done
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi

for size in $sizes; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  # PNG signature, then the header's width and height.
  header=$(od -An -tx1 -j0 -N24 "$icon" | tr -d ' \n')
  [ "${header:0:16}" = "89504e470d0a1a0a" ] || fail "$icon is not a PNG"
  [ $((16#${header:32:8})) -eq "$size" ] && [ $((16#${header:40:8})) -eq "$size" ] ||
    fail "$icon is not $size by $size"
done
echo "check-install: executable, bridge extension, desktop entry and ${sizes// /, } pixel icons installed"
