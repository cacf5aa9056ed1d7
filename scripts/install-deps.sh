#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git ca-certificates clang-format
  # shell
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev libssl-dev libcurl4-openssl-dev libsodium-dev libpng-dev libzip-dev
  # service
  libboost-dev nlohmann-json3-dev libsqlite3-dev
  # service: the image decoders that check uploads (with libpng-dev above)
  libjpeg62-turbo-dev libwebp-dev
  # service tests: the HTTP client they call it with
  libcpp-httplib-dev
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev
  minisign openssl
  xvfb xauth xdotool openbox imagemagick x11-utils
  webkit2gtk-driver iproute2 util-linux
  chromium
  # the Windows build, checked on Linux
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
  wrk nginx-light
)
# The machine image brings its own Node.js with npm; Debian's would clash with it.
command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#PACKAGES[@]} Debian packages present"
  exit 0
fi

echo "deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
