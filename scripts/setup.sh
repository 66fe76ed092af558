#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: installs only what is
# missing and refreshes the package lists only when something must be installed.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  liblua5.4-dev lua5.4 nlohmann-json3-dev libcurl4-openssl-dev libssl-dev ca-certificates
  libturbojpeg0-dev libpng-dev libzip-dev libsqlite3-dev libfreetype-dev libfontconfig-dev fonts-wqy-microhei
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev libx11-dev xvfb
  python3-sgp4 tzdata ccache xdotool fonts-dejavu-core xplanet-images
  libvorbis-dev libmpg123-dev
)
# `setup.sh --clang`: also what `scripts/test.sh --clang` builds with (libFuzzer and the
# sanitizer runtimes come with the compiler-rt package).
if [ "${1:-}" = "--clang" ]; then packages+=(clang libclang-rt-14-dev); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
