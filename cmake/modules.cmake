# Helpers that keep every module's build rules to a line or two.
#
# vantaro_library(NAME DIRS d... [DEPS t...] [PRIVATE_DEPS t...])
#   A static library from every .cpp below the given folders (relative to the calling folder).
#   Script-interface files (*_lua.cpp and register_lua.cpp) are left out: they belong to the
#   module's NAME_lua library, made with vantaro_lua_library, so logic never links Lua.
#   The browser's side of a seam is Name_web.cpp beside Name.cpp: the browser build compiles it
#   in Name.cpp's place, the native build never.
function(vantaro_platform_sources out)
  set(srcs ${ARGN})
  set(web ${srcs})
  list(FILTER web INCLUDE REGEX "_web\\.cpp$")
  list(FILTER srcs EXCLUDE REGEX "_web\\.cpp$")
  if(EMSCRIPTEN)
    foreach(w ${web})
      string(REGEX REPLACE "_web\\.cpp$" ".cpp" native ${w})
      list(REMOVE_ITEM srcs ${native})
    endforeach()
    list(APPEND srcs ${web})
  endif()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(vantaro_library name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "(_lua|/register_lua)\\.cpp$")
  vantaro_platform_sources(srcs ${srcs})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# vantaro_lua_library(NAME DIRS d... [DEPS t...]): the script interface of module NAME. A module's
# classes derive from the engine's, so every NAME_lua but the engine's own links engine_lua.
function(vantaro_lua_library name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS" ${ARGN})
  if(NOT name STREQUAL "engine")
    list(APPEND A_DEPS engine_lua)
  endif()
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*_lua.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(srcs)
    add_library(${name}_lua STATIC ${srcs})
    target_link_libraries(${name}_lua PUBLIC ${name} script_binding ${A_DEPS})
  else()
    add_library(${name}_lua INTERFACE)
    target_link_libraries(${name}_lua INTERFACE ${name} script_binding ${A_DEPS})
  endif()
endfunction()

# vantaro_tests(EXE PREFIX DIR [DEPS t...] [NO_HARNESS] [LOCK name] [EXCLUDE filter]): one
# GoogleTest executable from DIR/*.cpp, its tests registered with CTest as PREFIX.Suite.Test.
# NO_HARNESS leaves out the frame harness (and so the engine kernel) for tests of the libraries
# below it; EXCLUDE (a gtest filter) keeps tests out of CTest that another entry runs on purpose.
function(vantaro_tests exe prefix dir)
  cmake_parse_arguments(A "NO_HARNESS" "LOCK;EXCLUDE" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${exe} ${srcs})
  if(A_NO_HARNESS)
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  else()
    target_link_libraries(${exe} PRIVATE testsupport)
  endif()
  target_link_libraries(${exe} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${exe} PRIVATE VANTARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             VANTARO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(lock)
  if(A_LOCK)
    set(lock RESOURCE_LOCK ${A_LOCK})
  endif()
  set(filter)
  if(A_EXCLUDE)
    set(filter TEST_FILTER "-${A_EXCLUDE}")
  endif()
  gtest_discover_tests(${exe} TEST_PREFIX "${prefix}." DISCOVERY_TIMEOUT 60 ${filter}
                       PROPERTIES ENVIRONMENT "VANTARO_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${lock})
endfunction()
