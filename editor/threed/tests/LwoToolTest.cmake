# Runs vellumix-lwo as a user would on a cube written by the test program:
# the counts it prints and a picture it renders.
# Called with -DTOOL=<tool> -DWRITER=<fixture writer> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${WRITER} ${WORK} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fixture writer failed")
endif()
execute_process(COMMAND ${TOOL} ${WORK}/cube.lwo --png ${WORK}/cube.png --size 64
  OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the tool failed (${result}): ${errors}")
endif()
if(NOT listing STREQUAL "vertices 8\nfaces 6\nsurfaces 1\n")
  message(FATAL_ERROR "unexpected counts: ${listing}")
endif()
file(SIZE ${WORK}/cube.png size)
if(size LESS 100)
  message(FATAL_ERROR "the picture is too small to hold a rendering")
endif()
execute_process(COMMAND ${TOOL} ${WORK}/missing.lwo RESULT_VARIABLE result
  OUTPUT_QUIET ERROR_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "a missing file was reported as read")
endif()
