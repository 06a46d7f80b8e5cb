# Runs vellumix-objects as a user would: every kind of vector object is
# drawn with the mouse, archived and restored, and both pictures must be the
# same file.
# Called with -DTOOL=<tool> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${TOOL} ${WORK} OUTPUT_VARIABLE listing
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the tool failed (${result}): ${errors}")
endif()

set(count 0)
foreach(kind rectangle polyline bezier text roundrect ellipse arc line freehand)
  set(base ${WORK}/${kind})
  if(NOT EXISTS ${base}-drawn.png OR NOT EXISTS ${base}-restored.png)
    message(FATAL_ERROR "${kind}: a picture is missing")
  endif()
  file(SHA256 ${base}-drawn.png drawn)
  file(SHA256 ${base}-restored.png restored)
  if(NOT drawn STREQUAL restored)
    message(FATAL_ERROR "${kind}: the restored object draws differently")
  endif()
  file(SIZE ${base}-drawn.png size)
  if(size LESS 100)
    message(FATAL_ERROR "${kind}: the picture is too small to hold a drawing")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
message(STATUS "${count} objects drawn and restored alike")
