# Stages the demo's packaged folder: demo/data plus the bundles `vantaro pack` builds from demo/src.
# Written aside and moved into place whole, so a failed pack never leaves a half-staged demo.
#   cmake -DVANTARO=<program> -DSOURCE=<demo folder> -DOUT=<staged folder> -P StageDemo.cmake
set(work "${OUT}.staging")
file(REMOVE_RECURSE "${work}")
file(COPY "${SOURCE}/data/" DESTINATION "${work}")
execute_process(COMMAND "${VANTARO}" pack "${SOURCE}/src" "${work}/RES/Android"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR "packing the demo failed:\n${output}")
endif()
file(REMOVE_RECURSE "${OUT}")
file(RENAME "${work}" "${OUT}")
