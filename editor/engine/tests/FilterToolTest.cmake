# Runs vellumix-filter as a user would: its list, and the Invert add-on over
# a picture, which must equal ImageMagick's RGB negation pixel for pixel.
# Called with -DTOOL=<tool> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${TOOL} --list OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "--list failed: ${result}")
endif()
foreach(line "Artistic\n" "Color\n  Invert\n" "Other\n")
  string(FIND "${listing}" "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "--list does not show \"${line}\":\n${listing}")
  endif()
endforeach()

# A picture with every kind of channel value and a partly transparent band.
execute_process(COMMAND convert -size 97x61 gradient:red-blue
    "(" -size 97x61 plasma:fractal -seed 7 ")" -compose Difference -composite
    -alpha set -region 97x10+0+20 -channel A -evaluate set 40% +region
    +channel -depth 8 ${WORK}/in.png
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "convert could not make the picture")
endif()

foreach(threads 1 4)
  execute_process(COMMAND ${TOOL} Invert ${WORK}/in.png ${WORK}/out${threads}.png
      --threads ${threads}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the tool failed (${threads} threads): ${errors}")
  endif()
endforeach()
execute_process(COMMAND convert ${WORK}/in.png -channel RGB -negate ${WORK}/negated.png)
foreach(threads 1 4)
  execute_process(COMMAND compare -metric AE ${WORK}/out${threads}.png ${WORK}/negated.png null:
    RESULT_VARIABLE result ERROR_VARIABLE differing)
  if(NOT differing STREQUAL "0")
    message(FATAL_ERROR "${differing} pixels differ from convert -negate (${threads} threads)")
  endif()
endforeach()

execute_process(COMMAND ${TOOL} Emboss ${WORK}/in.png ${WORK}/none.png
  RESULT_VARIABLE result ERROR_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "an unknown filter must fail")
endif()
