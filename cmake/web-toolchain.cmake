# The browser build (scripts/web.sh): Debian's emscripten, the C libraries of build-web/deps and
# the portability headers of compat/ in front of its libc++ 13.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(VANTARO_WEB_DEPS "${VANTARO_WEB_DEPS}" CACHE PATH "Prefix of the C libraries built for the browser")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTARO_WEB_DEPS)
if(VANTARO_WEB_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH "${VANTARO_WEB_DEPS}")
endif()
