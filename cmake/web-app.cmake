# The program as a page (included by app/CMakeLists.txt in the browser build): vantaro.js and
# vantaro.wasm, the demo's packaged folder as demo.data with its loader demo.js, the face the text
# needs, and index.html, all in <build>/app.
#
# The browser calls each frame (app/FrameLoop_web.cpp), so the runtime stays after main returns;
# the end of the run ends it with its status. The page calls main itself once the persistent
# folder is loaded from IndexedDB.
target_link_options(vantaro PRIVATE -sALLOW_MEMORY_GROWTH=1
                    -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576 -sFORCE_FILESYSTEM=1 -lidbfs.js -lwebsocket.js
                    -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=web
                    "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','ccall']")

# The demo is packed by the native program (the browser build's cannot run at build time), with
# the sound clips its build made.
set(VANTARO_NATIVE "" CACHE FILEPATH "The native vantaro program, which packs the demo for the page")
if(NOT VANTARO_NATIVE OR NOT EXISTS "${VANTARO_NATIVE}")
  message(FATAL_ERROR "the browser build packs its demo with the native program: set VANTARO_NATIVE (scripts/web.sh does)")
endif()
file(GLOB_RECURSE demo_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/demo/data/* ${PROJECT_SOURCE_DIR}/demo/src/*
     ${PROJECT_SOURCE_DIR}/demo/server/*)
set(demo_stamp ${PROJECT_BINARY_DIR}/demo/RES/Android/Version.txt)
get_filename_component(native_build ${VANTARO_NATIVE} DIRECTORY)
get_filename_component(native_build ${native_build} DIRECTORY)
set(demo_clips_stamp ${native_build}/demo-clips/bundles/ui_main/music.ogg)
if(NOT EXISTS ${demo_clips_stamp})
  message(FATAL_ERROR "the demo's sound clips are made by the native build: build its target demo first")
endif()
add_custom_command(
  OUTPUT ${demo_stamp}
  COMMAND ${CMAKE_COMMAND} -DVANTARO=${VANTARO_NATIVE} -DSOURCE=${PROJECT_SOURCE_DIR}/demo
          -DCLIPS=${native_build}/demo-clips -DOUT=${PROJECT_BINARY_DIR}/demo -P ${PROJECT_SOURCE_DIR}/app/StageDemo.cmake
  DEPENDS ${VANTARO_NATIVE} ${demo_files} ${demo_clips_stamp} ${PROJECT_SOURCE_DIR}/app/StageDemo.cmake
  COMMENT "Staging the demo in ${PROJECT_BINARY_DIR}/demo"
  VERBATIM)

# The packaged folder at /data (its server/ too: the page asks its own origin, which serves it) and
# the default face where the native build finds it.
set(font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
set(page ${PROJECT_BINARY_DIR}/app)
add_custom_command(
  OUTPUT ${page}/demo.data ${page}/demo.js
  COMMAND python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${page}/demo.data --js-output=${page}/demo.js
          --preload ${PROJECT_BINARY_DIR}/demo@/data ${font}@${font}
          --no-node
  DEPENDS ${demo_stamp} ${font}
  COMMENT "Packaging the demo for the page"
  VERBATIM)
add_custom_command(
  OUTPUT ${page}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/app/web/index.html ${page}/index.html
  DEPENDS ${PROJECT_SOURCE_DIR}/app/web/index.html
  VERBATIM)
add_custom_target(demo ALL DEPENDS ${page}/demo.data ${page}/index.html vantaro)
