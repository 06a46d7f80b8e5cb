# Runs vellumix-outline as a user would: a plain line with butt caps must
# print its exact rectangle, a dashed line one outline per dash, and bad
# arguments must fail with the usage text.
execute_process(COMMAND ${TOOL} --width 2 line 0,0 10,0
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
file(READ ${CMAKE_CURRENT_LIST_DIR}/data/outline-line.txt expected)
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "plain line: rc=${rc}\n${out}")
endif()

execute_process(COMMAND ${TOOL} --dash 1 --polygon line 0,0 23,0
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
string(REGEX MATCHALL "outline [0-9]+:" outlines "${out}")
list(LENGTH outlines count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 3 OR NOT out MATCHES "polygon 0: 6 points")
  message(FATAL_ERROR "dashed line: rc=${rc} outlines=${count}\n${out}")
endif()

execute_process(COMMAND ${TOOL} --dash-lengths 0,0 --cap-in 3 line 0,0 10,0
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "zero dash, cap 3: rc=${rc}\n${out}")
endif()

execute_process(COMMAND ${TOOL} --width line 0,0
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(rc EQUAL 0 OR NOT err MATCHES "usage")
  message(FATAL_ERROR "bad arguments were accepted: rc=${rc}")
endif()
