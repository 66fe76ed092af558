# The module manifest (the list at the end of this file): every module above the engine and the
# binding framework, once, in the order they build on each other. From it the build adds each
# module's folder, links the program, makes each module's test executable (tests/NAME, run as
# NAME.Suite.Test) and generates the table of install functions (generated/Modules.h) that the
# program and the test harnesses walk.
#
#   vantaro_module(NAME [INSTALL function] [TARGET library] [STANDALONE] [LOADED])
#
# INSTALL: the module's install function, declared in NAME/register_lua.h: it installs the modules
#          the module builds on, registers the module's component types and adds its script classes
#          to script::Bindings. A module without one has neither.
# TARGET:  the library the program and the module's tests link (default: NAME_lua with an install
#          function, NAME without).
# STANDALONE: the module does not use the engine; its tests run without the frame harness.
# LOADED:  the program loads the library by name at run time: it is built, never linked.
set(VANTARO_MODULES)
function(vantaro_module name)
  cmake_parse_arguments(A "STANDALONE;LOADED" "INSTALL;TARGET" "" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vantaro_module(${name}): unknown arguments ${A_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT A_TARGET)
    if(A_INSTALL)
      set(A_TARGET ${name}_lua)
    else()
      set(A_TARGET ${name})
    endif()
  endif()
  set(VANTARO_MODULE_${name}_INSTALL "${A_INSTALL}" PARENT_SCOPE)
  set(VANTARO_MODULE_${name}_TARGET ${A_TARGET} PARENT_SCOPE)
  set(VANTARO_MODULE_${name}_STANDALONE ${A_STANDALONE} PARENT_SCOPE)
  set(VANTARO_MODULE_${name}_LOADED ${A_LOADED} PARENT_SCOPE)
  set(VANTARO_MODULES ${VANTARO_MODULES} ${name} PARENT_SCOPE)
endfunction()

# vantaro_module_table(): after every module's folder is added, the target vantaro_modules (every
# module linked, with generated/Modules.h: the engine first, then each module's install function in
# the manifest's order).
function(vantaro_module_table)
  set(includes "#include \"engine/register_lua.h\"\n")
  set(entries "    {\"engine\", &engine::InstallEngine},\n")
  set(links engine_lua)
  foreach(mod ${VANTARO_MODULES})
    if(NOT VANTARO_MODULE_${mod}_LOADED)
      list(APPEND links ${VANTARO_MODULE_${mod}_TARGET})
    endif()
    if(VANTARO_MODULE_${mod}_INSTALL)
      string(APPEND includes "#include \"${mod}/register_lua.h\"\n")
      string(APPEND entries "    {\"${mod}\", &${VANTARO_MODULE_${mod}_INSTALL}},\n")
    endif()
  endforeach()
  set(VANTARO_MODULE_INCLUDES "${includes}")
  set(VANTARO_MODULE_ENTRIES "${entries}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Modules.h.in ${PROJECT_BINARY_DIR}/generated/Modules.h @ONLY)
  add_library(vantaro_modules INTERFACE)
  target_include_directories(vantaro_modules INTERFACE ${PROJECT_BINARY_DIR})
  target_link_libraries(vantaro_modules INTERFACE ${links})
endfunction()

# The modules, each after those it builds on.
vantaro_module(core     INSTALL vantaro::InstallCore)
vantaro_module(net      INSTALL vantaro::InstallNet)
vantaro_module(tools    INSTALL vantaro::InstallTools)
vantaro_module(platform INSTALL vantaro::InstallPlatform)
vantaro_module(sgp4     STANDALONE)
vantaro_module(satorbit TARGET SatOrbitTools STANDALONE LOADED)
vantaro_module(orbit    INSTALL vantaro::InstallOrbit)
vantaro_module(widgets  INSTALL vantaro::InstallWidgets)
vantaro_module(puzzle   INSTALL vantaro::InstallPuzzle)
vantaro_module(imaging  INSTALL vantaro::InstallImaging)
