# Runs vellumix-doc on the golden document as a user would and checks the
# printed tree and the written picture.
file(MAKE_DIRECTORY ${WORK})
set(ENV{VANDORAL_DISPLAY} headless)
set(ENV{VANDORAL_ROOT} ${WORK}/root)
execute_process(COMMAND ${TOOL} ${DATA}/new-document.vx --tree --png ${WORK}/view.png
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "vellumix-doc failed (${result}): ${errors}")
endif()
foreach(line "frame 0 0 99 49" "objects 0" "QVViewerLayer id 0" "  QVUserLayer id 1 \"Layer 1\"")
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing \"${line}\" in:\n${output}")
  endif()
endforeach()
if(NOT EXISTS ${WORK}/view.png)
  message(FATAL_ERROR "no picture written")
endif()
execute_process(COMMAND ${TOOL} ${DATA}/missing.vx RESULT_VARIABLE result
  OUTPUT_QUIET ERROR_VARIABLE errors)
if(result EQUAL 0 OR NOT errors MATCHES "Can't open file")
  message(FATAL_ERROR "a missing file was not refused: ${result} ${errors}")
endif()

# A gesture script replayed on the golden document and saved elsewhere.
execute_process(COMMAND ${TOOL} ${DATA}/new-document.vx --script ${DATA}/gestures.txt
  --save ${WORK}/drawn.vx --tree
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the script failed (${result}): ${errors}")
endif()
foreach(line "objects 2" "\"Rectangle_1\" type \"Rectangle\" mode 1"
    "\"Ellipse_2\" type \"Ellipse\" mode 8")
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing \"${line}\" after the script in:\n${output}")
  endif()
endforeach()
execute_process(COMMAND ${TOOL} ${WORK}/drawn.vx --tree
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(FIND "${output}" "\"Rectangle_1\"" at)
if(NOT result EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the saved document does not hold the drawing: ${output}${errors}")
endif()

# A step the script does not know stops it before anything is saved.
file(WRITE ${WORK}/bad.txt "tool rectangle\npress 1 x\n")
execute_process(COMMAND ${TOOL} ${DATA}/new-document.vx --script ${WORK}/bad.txt
  --save ${WORK}/bad.vx RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(result EQUAL 0 OR NOT errors MATCHES "bad.txt:2:" OR EXISTS ${WORK}/bad.vx)
  message(FATAL_ERROR "a bad script was not refused: ${result} ${errors}")
endif()

# The clipboard and layer steps of a script.
execute_process(COMMAND ${TOOL} ${DATA}/new-document.vx --script ${DATA}/editing.txt
  --save ${WORK}/edited.vx --tree
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(FIND "${output}" "\"Flattened Image\"" at)
if(NOT result EQUAL 0 OR at EQUAL -1 OR NOT output MATCHES "objects 1\n")
  message(FATAL_ERROR "the editing script failed (${result}): ${output}${errors}")
endif()
