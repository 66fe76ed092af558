#!/usr/bin/env bash
# The browser build: the program compiled to WebAssembly by Debian's emscripten, into build-web/.
#   scripts/web.sh              installs the web prerequisites (setup.sh --web), builds the C
#                               libraries from Debian's source packages into build-web/deps (once:
#                               cached there), configures build-web/ and builds it
#   scripts/web.sh --deps       only the C libraries
#   scripts/web.sh --configure  the C libraries and the configure step, no build
# JOBS=N sets the parallel build jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

usage() { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; }
stop_after=build
case "${1:-}" in
  "") ;;
  --deps) stop_after=deps ;;
  --configure) stop_after=configure ;;
  -h | --help) usage; exit 0 ;;
  *) echo "web.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
jobs=${JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "web.sh: JOBS must be a positive number, not '$jobs'" >&2
  exit 2
fi

bash scripts/setup.sh --web
# emscripten's JavaScript optimiser loads acorn from Debian's node modules, which a `node` other
# than Debian's does not search.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

out=$root/build-web
deps=$out/deps
src=$deps/src
prefix=$deps/prefix
mkdir -p "$src" "$prefix/lib" "$prefix/include"
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# The libraries carry no debug information and are optimised for size like the program.
export CFLAGS="-Os" CXXFLAGS="-Os"

# fetch SOURCE-PACKAGE: unpacks Debian's source package (patches applied) into $src once; prints
# the unpacked folder.
fetch() {
  local pkg=$1 dir
  dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -1)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -qq "$pkg" >"$src/$pkg.log" 2>&1) || {
      cat "$src/$pkg.log" >&2
      echo "web.sh: apt-get source $pkg failed" >&2
      exit 1
    }
    rm -f "$src/$pkg"_*.tar.* "$src/$pkg"_*.dsc
    dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -1)
  fi
  echo "$dir"
}

# cmake_dep NAME SOURCE-PACKAGE[/SUBFOLDER] CMAKE-ARGS...: builds and installs a CMake project
# (in SUBFOLDER of the unpacked source, when given) into $prefix.
cmake_dep() {
  local name=$1 pkg=${2%%/*} sub= dir
  [ "$2" != "$pkg" ] && sub=/${2#*/}
  shift 2
  [ -f "$deps/$name.done" ] && return 0
  echo "== web.sh: $name (Debian source package $pkg)"
  dir=$(fetch "$pkg")$sub
  rm -rf "$deps/build-$name"
  emcmake cmake -S "$dir" -B "$deps/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$deps/$name.log" 2>&1 &&
    cmake --build "$deps/build-$name" -j "$jobs" >>"$deps/$name.log" 2>&1 &&
    cmake --install "$deps/build-$name" >>"$deps/$name.log" 2>&1 || {
    tail -30 "$deps/$name.log" >&2
    echo "web.sh: building $name failed (log: $deps/$name.log)" >&2
    exit 1
  }
  rm -rf "$deps/build-$name"
  touch "$deps/$name.done"
}

# archive NAME OBJECT-FOLDER: a static library from the objects emcc left there.
archive() {
  emar rcs "$prefix/lib/lib$1.a" "$2"/*.o
}

build_lua() {
  [ -f "$deps/lua.done" ] && return 0
  echo "== web.sh: lua (Debian source package lua5.4)"
  local dir obj=$deps/build-lua
  dir=$(fetch lua5.4)
  rm -rf "$obj" && mkdir -p "$obj" "$prefix/include/lua5.4"
  # Debian's luaconf.h names the architecture's library folder in a header its rules generate.
  echo '#define DEB_HOST_MULTIARCH "wasm32-emscripten"' >"$prefix/include/lua5.4/lua5.4-deb-multiarch.h"
  for c in "$dir"/src/*.c; do
    case "$(basename "$c")" in lua.c | luac.c) continue ;; esac
    echo "emcc -Os -DLUA_USE_POSIX -I$prefix/include/lua5.4 -c $c -o $obj/$(basename "${c%.c}").o"
  done | xargs -P "$jobs" -I{} sh -c '{}'
  archive lua5.4 "$obj"
  cp "$dir"/src/{lua.h,luaconf.h,lualib.h,lauxlib.h} "$prefix/include/lua5.4/"
  cp "$dir"/src/lua.hpp "$prefix/include/lua5.4/" 2>/dev/null || true
  rm -rf "$obj"
  touch "$deps/lua.done"
}

# Debian's zlib source leaves out files its CMake rules name: the library is compiled directly.
build_zlib() {
  [ -f "$deps/zlib.done" ] && return 0
  echo "== web.sh: zlib (Debian source package zlib)"
  local dir obj=$deps/build-zlib
  dir=$(fetch zlib)
  rm -rf "$obj" && mkdir -p "$obj"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
    uncompr zutil; do
    echo "emcc -Os -DHAVE_UNISTD_H -c $dir/$f.c -o $obj/$f.o"
  done | xargs -P "$jobs" -I{} sh -c '{}'
  archive z "$obj"
  cp "$dir"/zlib.h "$dir"/zconf.h "$prefix/include/"
  rm -rf "$obj"
  touch "$deps/zlib.done"
}

# SQLite's source package holds the source tree; its one-file form is generated on the host first.
build_sqlite() {
  [ -f "$deps/sqlite.done" ] && return 0
  echo "== web.sh: sqlite (Debian source package sqlite3)"
  local dir obj=$deps/build-sqlite
  dir=$(fetch sqlite3)
  rm -rf "$obj" && mkdir -p "$obj"
  (cd "$obj" && "$dir/configure" --disable-tcl >"$deps/sqlite.log" 2>&1 && make -j "$jobs" sqlite3.c >>"$deps/sqlite.log" 2>&1) || {
    tail -30 "$deps/sqlite.log" >&2
    echo "web.sh: generating sqlite3.c failed (log: $deps/sqlite.log)" >&2
    exit 1
  }
  emcc -Os -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$obj/sqlite3.c" -o "$obj/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$obj/sqlite3.o"
  cp "$obj/sqlite3.h" "$dir/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp "$obj/sqlite3.h" "$prefix/include/"
  rm -rf "$obj"
  touch "$deps/sqlite.done"
}

# libogg and libvorbis (decoding, vorbisfile) compiled directly: their CMake rules stop at the
# same type-size checks, and ogg's types header is only those sizes.
build_vorbis() {
  [ -f "$deps/vorbis.done" ] && return 0
  echo "== web.sh: ogg, vorbis (Debian source packages libogg, libvorbis)"
  local ogg vorbis obj=$deps/build-vorbis c
  ogg=$(fetch libogg)
  vorbis=$(fetch libvorbis)
  rm -rf "$obj" && mkdir -p "$obj/ogg" "$obj/vorbis" "$prefix/include/ogg" "$prefix/include/vorbis"
  cp "$ogg"/include/ogg/ogg.h "$ogg"/include/ogg/os_types.h "$prefix/include/ogg/"
  cat >"$prefix/include/ogg/config_types.h" <<'TYPES'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
TYPES
  for c in framing bitwise; do
    echo "emcc -Os -I$prefix/include -c $ogg/src/$c.c -o $obj/ogg/$c.o"
  done | xargs -P "$jobs" -I{} sh -c '{}'
  archive ogg "$obj/ogg"
  cp "$vorbis"/include/vorbis/codec.h "$vorbis"/include/vorbis/vorbisfile.h "$prefix/include/vorbis/"
  for c in "$vorbis"/lib/*.c; do
    case "$(basename "$c")" in barkmel.c | psytune.c | tone.c | vorbisfile.c | vorbisenc.c) continue ;; esac
    echo "emcc -Os -I$prefix/include -I$vorbis/include -I$vorbis/lib -c $c -o $obj/vorbis/$(basename "${c%.c}").o"
  done | xargs -P "$jobs" -I{} sh -c '{}'
  archive vorbis "$obj/vorbis"
  mkdir -p "$obj/vorbisfile"
  emcc -Os -I"$prefix/include" -I"$vorbis/include" -c "$vorbis/lib/vorbisfile.c" -o "$obj/vorbisfile/vorbisfile.o"
  archive vorbisfile "$obj/vorbisfile"
  rm -rf "$obj"
  touch "$deps/vorbis.done"
}

# libcrypto alone (message digests and random bytes), without assembly, threads or sockets.
build_openssl() {
  [ -f "$deps/openssl.done" ] && return 0
  echo "== web.sh: openssl (Debian source package openssl)"
  local dir obj=$deps/build-openssl
  dir=$(fetch openssl)
  rm -rf "$obj" && mkdir -p "$obj"
  (cd "$obj" && CC=emcc CXX=em++ AR=emar RANLIB=emranlib CROSS_COMPILE= "$dir/Configure" linux-generic32 no-asm no-shared no-threads no-sock no-dso \
    no-engine no-tests no-ui-console no-afalgeng --prefix="$prefix" --libdir=lib -Os \
    >"$deps/openssl.log" 2>&1 &&
    make -j "$jobs" CROSS_COMPILE= build_generated libcrypto.a >>"$deps/openssl.log" 2>&1) || {
    tail -30 "$deps/openssl.log" >&2
    echo "web.sh: building openssl failed (log: $deps/openssl.log)" >&2
    exit 1
  }
  cp "$obj/libcrypto.a" "$prefix/lib/"
  mkdir -p "$prefix/include/openssl"
  cp "$dir"/include/openssl/*.h "$obj"/include/openssl/*.h "$prefix/include/openssl/"
  rm -rf "$obj"
  touch "$deps/openssl.done"
}

started=$(date +%s)
build_zlib
cmake_dep png libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF -DZLIB_ROOT="$prefix"
# CMake's type-size checks misread emscripten's objects: the sizes of wasm32 are given instead
# (absent types as 0).
sizes() {
  local pair
  for pair in "$@"; do
    if [ "${pair#*=}" = 0 ]; then echo "-DHAVE_${pair%=*}=FALSE -D${pair%=*}="
    else echo "-DHAVE_${pair%=*}=TRUE -D${pair}"; fi
  done
}
# shellcheck disable=SC2046
cmake_dep jpeg libjpeg-turbo $(sizes SIZE_T=4 UNSIGNED_LONG=4) -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF
cmake_dep freetype freetype -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix"
# shellcheck disable=SC2046
cmake_dep zip libzip $(sizes __INT8_LIBZIP=0 __INT16_LIBZIP=0 __INT32_LIBZIP=0 __INT64_LIBZIP=0 INT8_T_LIBZIP=1 \
  UINT8_T_LIBZIP=1 INT16_T_LIBZIP=2 UINT16_T_LIBZIP=2 INT32_T_LIBZIP=4 UINT32_T_LIBZIP=4 INT64_T_LIBZIP=8 \
  UINT64_T_LIBZIP=8 SHORT_LIBZIP=2 INT_LIBZIP=4 LONG_LIBZIP=4 LONG_LONG_LIBZIP=8 SIZEOF_OFF_T=8 SIZEOF_SIZE_T=4) \
  -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DBUILD_OSSFUZZ=OFF -DZLIB_ROOT="$prefix"
# Ogg Vorbis and MP3 clips.
build_vorbis
# mpg123's portable decoder (no assembly), the library alone; its CMake project is in ports/cmake.
# Its rules call check_type_size without including it on this path: included for them.
echo 'include(CheckTypeSize)' >"$deps/mpg123-include.cmake"
# shellcheck disable=SC2046
cmake_dep mpg123 mpg123/ports/cmake $(sizes SIZEOF_LONG=4 SIZEOF_OFF_T=8) -DBUILD_PROGRAMS=OFF \
  -DBUILD_LIBOUT123=OFF -DCPU=generic_fpu -DCMAKE_PROJECT_INCLUDE="$deps/mpg123-include.cmake"
build_lua
build_sqlite
build_openssl
# Header-only libraries: Debian's installed headers, seen through the prefix (never /usr/include
# as a whole, whose host headers would shadow the browser's).
ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
# Only the installed libraries are kept: the unpacked sources take forty times their room.
rm -rf "$src"
echo "== web.sh: C libraries ready in $prefix ($(($(date +%s) - started)) s)"
[ "$stop_after" = deps ] && exit 0

# The page's demo is packed by the native program, which also serves the page (build/).
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The demo's sound clips are made by a native program of that build.
cmake --build build -j "$jobs" --target vantaro demo
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DVANTARO_WEB_DEPS="$prefix" \
  -DVANTARO_NATIVE="$root/build/app/vantaro" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/web-toolchain.cmake" >/dev/null
[ "$stop_after" = configure ] && exit 0
cmake --build "$out" -j "$jobs"
wasm=$out/app/vantaro.wasm
echo "== web.sh: $out/app: vantaro.wasm $(($(stat -c %s "$wasm") / 1024)) KiB," \
  "$(($(gzip -9 -c "$wasm" | wc -c) / 1024)) KiB gzip-compressed"
echo "== web.sh: serve it with: build/app/vantaro serve build-web/demo/server --web build-web (then open http://127.0.0.1:8080/)"
