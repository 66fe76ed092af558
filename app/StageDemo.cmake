# Stages the demo's packaged folder: demo/data plus the bundles `vantaro pack` builds from demo/src
# (with the Earth's pictures and map tiles made from the installed xplanet-images),
# and the development server's folder (server/): its version answer and tiles as they are (not
# the scripts that drew them), a newer
# resource version (demo/src with demo/server/update laid over it) and the web bundles packed from
# demo/server/web. Written aside and moved into place whole, so a failed pack never leaves a
# half-staged demo.
# The generated sound clips (CLIPS, a tree like demo/src) are laid over the sources first.
#   cmake -DVANTARO=<program> -DSOURCE=<demo folder> -DCLIPS=<clips folder> -DOUT=<staged folder> -P StageDemo.cmake
set(work "${OUT}.staging")
file(REMOVE_RECURSE "${work}")

# Laid over file by file: file(COPY) skips a file whose time matches the one it would replace to
# the second, and a fresh checkout writes both trees within the same second.
function(overlay from to)
  file(GLOB_RECURSE names RELATIVE "${from}" "${from}/*")
  foreach(name IN LISTS names)
    get_filename_component(folder "${to}/${name}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${from}/${name}" "${to}/${name}")
  endforeach()
endfunction()

set(src "${work}/src-with-clips")
file(COPY "${SOURCE}/src/" DESTINATION "${src}")
if(CLIPS)
  overlay("${CLIPS}" "${src}")
endif()

function(pack from to)
  execute_process(COMMAND "${VANTARO}" pack "${from}" "${to}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    file(REMOVE_RECURSE "${work}")
    message(FATAL_ERROR "packing ${from} failed:\n${output}")
  endif()
endfunction()

file(COPY "${SOURCE}/data/" DESTINATION "${work}")
# The Earth's pictures made from the installed xplanet-images, and the map
# tiles cut from its day picture (demo/server/make_earth.lua).
set(tiles "${work}/server/mappic/orvia/map")
file(MAKE_DIRECTORY "${tiles}")
if(EXISTS "${SOURCE}/server/make_earth.lua")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "EARTH_OUT=${src}/bundles/sat_earth" "TILES_OUT=${tiles}"
                          "${VANTARO}" exec "${SOURCE}/server/make_earth.lua"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    file(REMOVE_RECURSE "${work}")
    message(FATAL_ERROR "making the Earth's pictures failed:\n${output}")
  endif()
endif()
pack("${src}" "${work}/RES/Android")
if(IS_DIRECTORY "${SOURCE}/server")
  file(COPY "${SOURCE}/server/" DESTINATION "${work}/server" PATTERN "update" EXCLUDE PATTERN "web" EXCLUDE
       PATTERN "*.lua" EXCLUDE)
  set(newer "${work}/newer-src")
  file(COPY "${src}/" DESTINATION "${newer}")
  overlay("${SOURCE}/server/update" "${newer}")
  pack("${newer}" "${work}/server/res")
  file(REMOVE_RECURSE "${newer}")
  pack("${SOURCE}/server/web" "${work}/server/abs")
endif()
file(REMOVE_RECURSE "${src}")
file(REMOVE_RECURSE "${OUT}")
file(RENAME "${work}" "${OUT}")
