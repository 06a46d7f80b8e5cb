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
  # Test files are batched by their own rule (_suite_batch_folder_tests), never
  # by the libraries' (SUITE_UNITY_BUILD).
  set_property(TARGET ${name} PROPERTY UNITY_BUILD OFF)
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

# suite_x_session_test(<name> <filter> [TIMEOUT <seconds>]): runs the tests
# of the calling folder's program that `filter` picks through a virtual X
# server with a window manager, which they start themselves (see
# platform/testing/XSession.h), under the `display` label.
function(suite_x_session_test name filter)
  cmake_parse_arguments(X "" "TIMEOUT" "" ${ARGN})
  if(NOT X_TIMEOUT)
    set(X_TIMEOUT 300)
  endif()
  suite_test_program(program)
  add_test(NAME ${name} COMMAND $<TARGET_FILE:${program}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "VANDORAL_X_SESSION_TESTS=1;ASAN_OPTIONS=detect_leaks=0"
    SKIP_RETURN_CODE 77 TIMEOUT ${X_TIMEOUT} LABELS display)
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
  set(linked ${tests})
  if(SUITE_UNITY_TESTS)
    _suite_batch_folder_tests(${program} "${tests}" linked)
  endif()
  target_link_libraries(${program} PRIVATE ${linked} GTest::gtest_main)
  # A test program starts once for every suite it holds. Linked at a fixed
  # address, the million pointers of its sanitizers' tables are resolved by
  # the linker rather than written by the loader at every start.
  # Its read-only-after-relocation segment is left out: a linker (mold did)
  # may place that segment of a fixed-address program where the loader
  # cannot protect it, and the program then fails to start at all.
  target_link_options(${program} PRIVATE -no-pie -Wl,-z,norelro)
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

# _suite_batch_folder_tests(<program> <tests> <variable>)
# Compiles a folder's test files a few at a time, each batch as one unit.
# Test files of one folder include the same headers and instantiate the same
# templates (GoogleTest's, the containers', the platform's inline code), and
# without optimisation each unit emits its own copy of every one of them:
# compiled in batches, a folder's tests cost about half the processor time.
# Files are batched only with files made the same way (the same definitions,
# include folders, options and libraries); a file set apart by its own
# settings is compiled alone as before. Sets <variable> to the object
# libraries the program links; the per-file libraries stay defined, out of the
# default build, so that their names keep working for the folder's
# CMakeLists.
function(_suite_batch_folder_tests program tests variable)
  set(properties COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES LINK_LIBRARIES
    INTERFACE_LINK_LIBRARIES COMPILE_FEATURES)
  set(keys)
  foreach(test ${tests})
    set(key "")
    foreach(property ${properties})
      get_target_property(value ${test} ${property})
      string(APPEND key "${property}=${value}\n")
    endforeach()
    string(MD5 key "${key}")
    if(NOT DEFINED group_${key})
      list(APPEND keys ${key})
    endif()
    list(APPEND group_${key} ${test})
  endforeach()
  set(linked)
  set(count 0)
  foreach(key ${keys})
    list(LENGTH group_${key} members)
    if(members EQUAL 1)
      list(APPEND linked ${group_${key}})
      continue()
    endif()
    math(EXPR count "${count} + 1")
    set(batch ${program}_batch${count})
    set(sources)
    set(needs)
    foreach(test ${group_${key}})
      get_target_property(test_sources ${test} SOURCES)
      list(APPEND sources ${test_sources})
      get_property(test_needs TARGET ${test} PROPERTY MANUALLY_ADDED_DEPENDENCIES)
      list(APPEND needs ${test_needs})
      set_property(TARGET ${test} PROPERTY EXCLUDE_FROM_ALL ON)
    endforeach()
    list(GET group_${key} 0 first)
    add_library(${batch} OBJECT ${sources})
    foreach(property ${properties})
      get_target_property(value ${first} ${property})
      if(value)
        set_property(TARGET ${batch} PROPERTY ${property} "${value}")
      endif()
    endforeach()
    set_target_properties(${batch} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM suite_test_headers
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SUITE_UNITY_BATCH})
    # A fixture kept in one file's unnamed namespace is no fault when the
    # batch includes the file rather than compiling it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${batch} PRIVATE -Wno-subobject-linkage)
    endif()
    if(needs)
      list(REMOVE_DUPLICATES needs)
      add_dependencies(${batch} ${needs})
    endif()
    list(APPEND linked ${batch})
  endforeach()
  set(${variable} ${linked} PARENT_SCOPE)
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
