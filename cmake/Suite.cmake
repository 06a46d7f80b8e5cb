# Helpers shared by every folder's CMakeLists.

# suite_add_test(<name> SOURCES <files...> LIBS <targets...>)
# Adds GoogleTest sources to the test program of the calling folder. Each
# call makes an object library <name>, so that a folder can still give one
# test file its own definitions, include folders or dependencies by that
# name; at the end of the folder its object libraries are linked into one
# program, <folder>_tests, whose tests CTest runs a suite at a time. One
# program per folder rather than per file keeps the links few.
function(suite_add_test name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  # GoogleTest's headers are parsed once for the whole tree.
  target_precompile_headers(${name} REUSE_FROM suite_test_headers)
  _suite_test_code_options(${name})
  suite_test_program(program)
  set_property(TARGET ${name} PROPERTY SUITE_TEST_PROGRAM ${program})
  get_property(pending DIRECTORY PROPERTY SUITE_FOLDER_TESTS)
  if(NOT pending)
    cmake_language(DEFER CALL _suite_link_folder_tests)
  endif()
  set_property(DIRECTORY APPEND PROPERTY SUITE_FOLDER_TESTS ${name})
endfunction()

# suite_test_program(<variable>): the name of the calling folder's test
# program, for tests that run it under a script.
function(suite_test_program variable)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "[/.-]" "_" folder "${folder}")
  string(REGEX REPLACE "_tests$" "" folder "${folder}")
  set(${variable} ${folder}_tests PARENT_SCOPE)
endfunction()

function(_suite_link_folder_tests)
  get_property(tests DIRECTORY PROPERTY SUITE_FOLDER_TESTS)
  suite_test_program(program)
  add_executable(${program} ${CMAKE_SOURCE_DIR}/cmake/TestProgram.cpp)
  target_link_libraries(${program} PRIVATE ${tests} GTest::gtest_main)
  # A test program starts once for every suite it holds. Linked at a fixed
  # address, the million pointers of its sanitizers' tables are resolved by
  # the linker rather than written by the loader at every start.
  target_link_options(${program} PRIVATE -no-pie)
  # What a test file was made to depend on (add-ons or data it reads at run
  # time) is built with the program that runs it: an object library's own
  # dependencies only order its compiles.
  foreach(test ${tests})
    get_property(needs TARGET ${test} PROPERTY MANUALLY_ADDED_DEPENDENCIES)
    if(needs)
      add_dependencies(${program} ${needs})
    endif()
  endforeach()
  # CTest lists the program's tests just before it runs them
  # (cmake/SuiteTests.cmake) and runs each suite, or each part of a large
  # one, in one process. A test that sets up no tree of its own still keeps
  # the suite's files in a self-contained tree of the build, never in the
  # real home folder.
  string(REGEX REPLACE "_tests$" "" prefix "${program}")
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(SUITE_PROGRAM [==[$<TARGET_FILE:${program}>]==])
set(SUITE_PREFIX [==[${prefix}]==])
set(SUITE_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${program}_suites.cmake]==])
set(SUITE_DIRECTORY [==[${CMAKE_CURRENT_SOURCE_DIR}]==])
set(SUITE_ENVIRONMENT [==[VANDORAL_ROOT=${CMAKE_BINARY_DIR}/test-root]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/SuiteTests.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# The precompiled GoogleTest headers every test file reuses.
function(_suite_test_headers)
  if(NOT SUITE_TESTS OR TARGET suite_test_headers)
    return()
  endif()
  add_library(suite_test_headers OBJECT ${CMAKE_SOURCE_DIR}/cmake/TestProgram.cpp)
  target_link_libraries(suite_test_headers PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(suite_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  _suite_test_code_options(suite_test_headers)
endfunction()

# Test files are compiled without optimisation: they are large (tables of
# cases, GoogleTest's macros), run once and briefly, and optimising them
# under the sanitizers costs about three times the compile for no gain; the
# code they test keeps the build's own optimisation. The precompiled headers
# take the same option, or the compiler would refuse them.
function(_suite_test_code_options target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# suite_program(<target> <signature> [MULTIPLE_LAUNCH])
# Puts a program of the suite in the table of installed programs, which the
# roster reads to start a program by its signature: one line a program, the
# signature, a tab and the executable's name, with a tab and
# "multiple-launch" for a program that runs once per start. The program is
# installed in P/bin.
function(suite_program target signature)
  cmake_parse_arguments(P "MULTIPLE_LAUNCH" "" "" ${ARGN})
  set(line "${signature}\t$<TARGET_FILE_NAME:${target}>")
  if(P_MULTIPLE_LAUNCH)
    string(APPEND line "\tmultiple-launch")
  endif()
  set_property(GLOBAL APPEND PROPERTY SUITE_PROGRAM_LINES "${line}")
  install(TARGETS ${target} RUNTIME DESTINATION bin)
endfunction()

# suite_write_program_table(): writes the table, "vandoral-programs", beside
# the executables of the build, and installs it among the installed
# programs' libraries, where they read it.
function(suite_write_program_table)
  get_property(lines GLOBAL PROPERTY SUITE_PROGRAM_LINES)
  string(JOIN "\n" body ${lines})
  set(table ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/vandoral-programs)
  file(GENERATE OUTPUT ${table} CONTENT
    "# The suite's programs: signature, tab, executable in the programs' folder.\n${body}\n")
  install(FILES ${table} DESTINATION lib/vandoral)
endfunction()
