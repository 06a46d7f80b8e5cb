# Runs vellumix-entities as a user would: every kind and paint is written
# twice, once as drawn and once after a trip through its archive, and the
# two pictures must be the same file.
# Called with -DTOOL=<tool> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${TOOL} ${WORK} OUTPUT_VARIABLE listing
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the tool failed (${result}): ${errors}")
endif()

set(count 0)
foreach(kind rectangle polyline freehand roundrect ellipse arc)
  foreach(paint colour pattern gradient dashed)
    set(base ${WORK}/${kind}-${paint})
    if(NOT EXISTS ${base}-drawn.png OR NOT EXISTS ${base}-restored.png)
      message(FATAL_ERROR "${kind}-${paint}: a picture is missing")
    endif()
    file(SHA256 ${base}-drawn.png drawn)
    file(SHA256 ${base}-restored.png restored)
    if(NOT drawn STREQUAL restored)
      message(FATAL_ERROR "${kind}-${paint}: the restored entity draws differently")
    endif()
    file(SIZE ${base}-drawn.png size)
    if(size LESS 100)
      message(FATAL_ERROR "${kind}-${paint}: the picture is too small to hold a drawing")
    endif()
    math(EXPR count "${count} + 1")
  endforeach()
endforeach()
message(STATUS "${count} pictures drawn and restored alike")
