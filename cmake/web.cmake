# The browser build's libraries, under the names the native build finds them by: the C libraries
# built by scripts/web.sh from Debian's source packages, the browser's WebGL 2 as OpenGL ES 3.
# There is no libcurl, EGL, fontconfig or SDL2: their parts sit behind the engine's seams.
if(NOT VANTARO_WEB_DEPS OR NOT EXISTS "${VANTARO_WEB_DEPS}/lib/liblua5.4.a")
  message(FATAL_ERROR "the browser build needs the libraries of scripts/web.sh (VANTARO_WEB_DEPS)")
endif()
# <coroutine> and floating-point <charconv> for its libc++ 13; exceptions are caught as natively.
# Coroutines hand over to each other by tail calls (symmetric transfer): WebAssembly's tail-call
# feature, which current browsers have.
add_compile_options(-isystem ${PROJECT_SOURCE_DIR}/compat -fexceptions -mtail-call)
# Clang 14 takes the coroutine traits from std::experimental (compat/coroutine) and says that it
# will stop doing so; this toolchain is fixed, so that note is noise.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)

function(vantaro_web_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${ARGN})
    list(APPEND libs ${VANTARO_WEB_DEPS}/lib/lib${lib}.a)
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${VANTARO_WEB_DEPS}/include"
                                             INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()
vantaro_web_library(PkgConfig::LUA lua5.4)
target_include_directories(PkgConfig::LUA INTERFACE ${VANTARO_WEB_DEPS}/include/lua5.4)
vantaro_web_library(ZLIB::ZLIB z)
vantaro_web_library(PNG::PNG png16 z)
vantaro_web_library(PkgConfig::TURBOJPEG turbojpeg)
vantaro_web_library(PkgConfig::LIBZIP zip z)
vantaro_web_library(SQLite::SQLite3 sqlite3)
vantaro_web_library(Freetype::Freetype freetype z)
target_include_directories(Freetype::Freetype INTERFACE ${VANTARO_WEB_DEPS}/include/freetype2)
vantaro_web_library(OpenSSL::Crypto crypto)
vantaro_web_library(PkgConfig::VORBISFILE vorbisfile vorbis ogg)
vantaro_web_library(PkgConfig::MPG123 mpg123)
vantaro_web_library(nlohmann_json::nlohmann_json)
add_library(PkgConfig::GLES INTERFACE IMPORTED GLOBAL)
target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# What the browser's libc lacks, failing as a kernel without it would; every program links it.
add_library(vantaro_web_missing STATIC ${PROJECT_SOURCE_DIR}/compat/missing.c)
link_libraries(vantaro_web_missing)
