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
# `setup.sh --web`: the browser build (scripts/web.sh) and its headless check: the WebAssembly
# compiler, the tools that unpack Debian source packages (tcl: SQLite generates its one-file
# source with it), and the browser with its driver.
web=0
if [ "${1:-}" = "--web" ]; then
  web=1
  packages+=(emscripten node-acorn dpkg-dev xz-utils tcl chromium chromium-driver python3-selenium)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The C libraries of the browser build come from Debian's source packages: deb-src entries are
# derived from the machine's own Debian entries (same mirrors, suites and components).
if [ "$web" = 1 ] && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ /etc/apt/sources.list; then
  src=/etc/apt/sources.list.d/debian.sources
  if [ ! -f "$src" ]; then
    echo "setup: no $src to derive source entries from" >&2
    exit 1
  fi
  echo "setup: adding source entries beside $src"
  sed 's/^Types:.*/Types: deb-src/' "$src" | $SUDO tee /etc/apt/sources.list.d/vantaro-deb-src.sources >/dev/null
  $SUDO apt-get update -qq
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
