# Stages the demo's packaged folder: demo/data plus the bundles `vantaro pack` builds from demo/src,
# and the development server's folder (server/): its version answer and tiles as they are, a newer
# resource version (demo/src with demo/server/update laid over it) and the web bundles packed from
# demo/server/web. Written aside and moved into place whole, so a failed pack never leaves a
# half-staged demo.
#   cmake -DVANTARO=<program> -DSOURCE=<demo folder> -DOUT=<staged folder> -P StageDemo.cmake
set(work "${OUT}.staging")
file(REMOVE_RECURSE "${work}")

function(pack from to)
  execute_process(COMMAND "${VANTARO}" pack "${from}" "${to}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    file(REMOVE_RECURSE "${work}")
    message(FATAL_ERROR "packing ${from} failed:\n${output}")
  endif()
endfunction()

file(COPY "${SOURCE}/data/" DESTINATION "${work}")
pack("${SOURCE}/src" "${work}/RES/Android")
if(IS_DIRECTORY "${SOURCE}/server")
  file(COPY "${SOURCE}/server/" DESTINATION "${work}/server" PATTERN "update" EXCLUDE PATTERN "web" EXCLUDE)
  set(newer "${work}/newer-src")
  file(COPY "${SOURCE}/src/" DESTINATION "${newer}")
  # Laid over file by file: file(COPY) skips a file whose time matches the one it would replace to
  # the second, and a fresh checkout writes both trees within the same second.
  file(GLOB_RECURSE updated RELATIVE "${SOURCE}/server/update" "${SOURCE}/server/update/*")
  foreach(name IN LISTS updated)
    get_filename_component(folder "${newer}/${name}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${SOURCE}/server/update/${name}" "${newer}/${name}")
  endforeach()
  pack("${newer}" "${work}/server/res")
  file(REMOVE_RECURSE "${newer}")
  pack("${SOURCE}/server/web" "${work}/server/abs")
endif()
file(REMOVE_RECURSE "${OUT}")
file(RENAME "${work}" "${OUT}")
