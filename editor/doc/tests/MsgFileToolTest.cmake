# Runs vellumix-msgfile as a user would: on the golden file of two plain
# records, on a file that is no message file, and without an argument.
execute_process(COMMAND ${TOOL} ${DATA}/two-records.vlmx
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vellumix-msgfile failed: rc=${rc}\n${err}")
endif()
foreach(expected
    "signature 'Vlmx', version 101, flags 0x31 \\(packed\\), 2 records"
    "record 0: plain, 50 bytes flattened"
    "record 1: plain, 50 bytes flattened"
    "value")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "output lacks \"${expected}\":\n${out}")
  endif()
endforeach()

execute_process(COMMAND ${TOOL} ${DATA}/../MsgFileToolTest.cmake
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "no message file")
  message(FATAL_ERROR "a text file was taken: rc=${rc}\n${err}")
endif()

execute_process(COMMAND ${TOOL} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "usage")
  message(FATAL_ERROR "a missing FILE was accepted: rc=${rc}")
endif()
