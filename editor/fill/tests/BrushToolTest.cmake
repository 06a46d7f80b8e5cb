# Runs vellumix-brush as a user would and compares every picture it writes
# with its golden copy in data/brush (9 tips and 10 strokes), pixel for
# pixel: the PNG bytes may differ with the compression. After an
# intended change, run the tool into data/brush and look at the pictures.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${TOOL} ${OUT} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vellumix-brush failed: rc=${rc}\n${err}")
endif()

file(GLOB written RELATIVE ${OUT} ${OUT}/*.png)
file(GLOB golden RELATIVE ${GOLDEN} ${GOLDEN}/*.png)
list(LENGTH written count)
if(NOT count EQUAL 19 OR NOT "${written}" STREQUAL "${golden}")
  message(FATAL_ERROR "pictures written: ${written}\ngolden: ${golden}")
endif()
foreach(name ${golden})
  execute_process(COMMAND ${COMPARE} ${OUT}/${name} ${GOLDEN}/${name}
    RESULT_VARIABLE differ ERROR_VARIABLE why)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${name} differs from its golden copy: ${why}")
  endif()
endforeach()

execute_process(COMMAND ${TOOL} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "usage")
  message(FATAL_ERROR "a missing OUTDIR was accepted: rc=${rc}")
endif()
