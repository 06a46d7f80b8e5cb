# Runs vellumix-glyphs as a user would: the polygons of a text, and the font
# cache of a fresh virtual root.
# Called with -DTOOL=<tool> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/boot/home)

execute_process(COMMAND ${TOOL} --font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    --size 12 "Hi"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the tool failed (${result}): ${errors}")
endif()
# "H" is one contour, "i" two (stem and dot).
if(NOT listing MATCHES "^3 polygons\n")
  message(FATAL_ERROR "unexpected polygons:\n${listing}")
endif()
if(NOT listing MATCHES "polygon 2: [0-9]+ points\n")
  message(FATAL_ERROR "the third polygon is missing:\n${listing}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env VANDORAL_ROOT=${WORK} ${TOOL} --cache
  OUTPUT_VARIABLE cache RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the cache listing failed (${result}): ${errors}")
endif()
if(NOT cache MATCHES "DejaVuSans.ttf\tDejaVu Sans\tBook\n")
  message(FATAL_ERROR "DejaVu Sans is not listed:\n${cache}")
endif()
if(NOT EXISTS ${WORK}/boot/home/config/settings/Vandoral/Vellumix/fontcache)
  message(FATAL_ERROR "no cache file was written")
endif()

execute_process(COMMAND ${TOOL} --size nope x OUTPUT_QUIET ERROR_QUIET
  RESULT_VARIABLE result)
if(result EQUAL 0)
  message(FATAL_ERROR "a bad size was accepted")
endif()
