# Run by CTest before the tests (from each test program's include file): lists
# the program's tests and adds one CTest entry per GoogleTest suite, so that a
# suite's tests share one process instead of paying a sanitized start and
# exit each. A suite of more than SUITE_CHUNK tests is cut into parts of about
# equal size, so that no single entry holds back the end of a parallel run.
#
# Expects SUITE_PROGRAM (the executable), SUITE_PREFIX (the entry names'
# prefix), SUITE_LIST (the file of entries to write), SUITE_DIRECTORY (where
# the tests run) and SUITE_ENVIRONMENT.
#
# An entry is named <prefix>.<suite>, or <prefix>.<suite>-<part>of<parts>;
# its output names each test that failed, as GoogleTest prints it. Entries
# carry no COST: a parallel CTest then starts them longest first by the times
# of the runs before (Testing/Temporary/CTestCostData.txt, which tools/test
# seeds in a new tree from tools/test-costs.txt); a COST would override them.

if(NOT DEFINED SUITE_CHUNK)
  set(SUITE_CHUNK 10)
endif()

if(NOT EXISTS "${SUITE_PROGRAM}")
  add_test("${SUITE_PREFIX}.NOT_BUILT" "${SUITE_PROGRAM}")
  return()
endif()

if(NOT EXISTS "${SUITE_LIST}" OR "${SUITE_PROGRAM}" IS_NEWER_THAN "${SUITE_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${SUITE_LIST}")
  execute_process(COMMAND "${SUITE_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${SUITE_DIRECTORY}"
    TIMEOUT 60
    RESULT_VARIABLE result
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    # The program cannot even list its tests: one entry that fails and shows why.
    file(WRITE "${SUITE_LIST}"
      "add_test([==[${SUITE_PREFIX}.LIST_FAILED]==] [==[${SUITE_PROGRAM}]==] --gtest_list_tests)\n")
    include("${SUITE_LIST}")
    message(WARNING "${SUITE_PROGRAM} could not list its tests (${result}):\n${listing}${errors}")
    return()
  endif()

  # Comments after a name (a typed or parameterised test's parameter) may hold
  # any character; only the names matter. CMake lists break at ';' and keep
  # square brackets together, so both go before the text is split in lines.
  string(REGEX REPLACE "[][;]" "_" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.( *#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(tests_${suite} "")
    elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)( *#.*)?$")
      list(APPEND tests_${suite} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(content "")
  foreach(suite IN LISTS suites)
    list(LENGTH tests_${suite} count)
    if(count EQUAL 0)
      continue()
    endif()
    string(REPLACE "/" "_" label "${suite}")
    math(EXPR parts "(${count} + ${SUITE_CHUNK} - 1) / ${SUITE_CHUNK}")
    set(first 0)
    foreach(part RANGE 1 ${parts})
      # Parts of about equal size: the first (count % parts) take one more.
      math(EXPR size "${count} / ${parts}")
      math(EXPR remainder "${count} % ${parts}")
      if(part LESS_EQUAL remainder)
        math(EXPR size "${size} + 1")
      endif()
      if(parts EQUAL 1)
        set(name "${SUITE_PREFIX}.${label}")
        set(filter "${suite}.*")
      else()
        set(name "${SUITE_PREFIX}.${label}-${part}of${parts}")
        math(EXPR last "${first} + ${size} - 1")
        set(filter "")
        foreach(index RANGE ${first} ${last})
          list(GET tests_${suite} ${index} test)
          string(APPEND filter "${suite}.${test}:")
        endforeach()
        string(REGEX REPLACE ":$" "" filter "${filter}")
      endif()
      math(EXPR first "${first} + ${size}")
      # Each test keeps the five minutes it had alone for the first test of
      # the entry, and a test after it adds 100 s more: the heavy suites' tests
      # take up to a minute or two on a loaded machine.
      math(EXPR timeout "300 + 100 * (${size} - 1)")
      string(APPEND content
        "add_test([==[${name}]==] [==[${SUITE_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES"
        " WORKING_DIRECTORY [==[${SUITE_DIRECTORY}]==]"
        " ENVIRONMENT [==[${SUITE_ENVIRONMENT}]==]"
        " TIMEOUT ${timeout})\n")
    endforeach()
  endforeach()
  file(WRITE "${SUITE_LIST}" "${content}")
endif()

include("${SUITE_LIST}")
