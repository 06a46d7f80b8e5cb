# Runs vellumix-filter with the Levels add-on as a user would: the list shows
# it under "Color", and its output over a picture equals the same tables
# applied by a Pillow script, pixel for pixel.
# Called with -DTOOL=<tool> -DWORK=<scratch folder> -DSCRIPT=<levels.py>
# -DPYTHON=<python with Pillow>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${TOOL} --list OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "--list failed: ${result}")
endif()
string(REGEX MATCH "Color\n(  [^\n]*\n)*" color "${listing}")
string(FIND "${color}" "  Levels\n" found)
if(found EQUAL -1)
  message(FATAL_ERROR "--list does not show Levels under Color:\n${listing}")
endif()

# Every channel value and a partly transparent band.
execute_process(COMMAND convert -size 97x61 gradient:red-blue
    "(" -size 97x61 plasma:fractal -seed 11 ")" -compose Difference -composite
    -alpha set -region 97x10+0+20 -channel A -evaluate set 40% +region
    +channel -depth 8 ${WORK}/in.png
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "convert could not make the picture")
endif()

# Levels for red, green, blue and alpha in each run; run 2 also switches
# alpha on and green off.
set(levels_1 50 -30 10 -100)
set(levels_2 100 25 -25 -100)
set(levels_3 0 0 0 0)
foreach(run 1 2 3)
  list(GET levels_${run} 0 red)
  list(GET levels_${run} 1 green)
  list(GET levels_${run} 2 blue)
  list(GET levels_${run} 3 alpha)
  set(switches "")
  set(words "")
  if(run EQUAL 2)
    set(switches --param Alpha=true --param Green=false)
    set(words on a off g)
  endif()
  foreach(threads 1 4)
    execute_process(COMMAND ${TOOL} Levels ${WORK}/in.png ${WORK}/out${run}-${threads}.png
        --threads ${threads} --param RedRange=${red} --param GreenRange=${green}
        --param BlueRange=${blue} --param AlphaRange=${alpha} ${switches}
      RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "the tool failed (run ${run}, ${threads} threads): ${errors}")
    endif()
  endforeach()
  execute_process(COMMAND ${PYTHON} ${SCRIPT} ${WORK}/in.png ${WORK}/expected${run}.png
      ${red} ${green} ${blue} ${alpha} ${words}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the Pillow script failed: ${errors}")
  endif()
  foreach(threads 1 4)
    execute_process(COMMAND compare -metric AE ${WORK}/out${run}-${threads}.png
        ${WORK}/expected${run}.png null:
      RESULT_VARIABLE result ERROR_VARIABLE differing)
    if(NOT differing STREQUAL "0")
      message(FATAL_ERROR "${differing} pixels differ from Pillow (run ${run}, ${threads} threads)")
    endif()
  endforeach()
endforeach()

# Level 0 everywhere leaves the picture as it was.
execute_process(COMMAND compare -metric AE ${WORK}/out3-1.png ${WORK}/in.png null:
  ERROR_VARIABLE differing)
if(NOT differing STREQUAL "0")
  message(FATAL_ERROR "${differing} pixels changed at level 0")
endif()
