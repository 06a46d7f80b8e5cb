# The installed suite: `cmake --install BUILD --prefix P` (and the Debian
# package made by `cpack -G DEB`) lays it out as a Linux program:
#
#   P/bin                    the programs (suite_program installs them)
#   P/lib/vandoral           the shared libraries they link, found through
#                            their run path, and the table of programs
#   P/lib/vandoral/add-ons   the editor's filter add-ons
#   P/share/vandoral         the pictures, palettes and help page
#   P/share/applications     the desktop entries, P/share/icons/hicolor
#                            their icons, P/share/mime the suite's file types
#
# The programs find their files there through AppFiles (platform/storage).
# Installed files hold no path of the build tree: run paths are relative to
# the file ($ORIGIN), and the table names the programs by file name.
set(SUITE_INSTALL_LIB lib/vandoral)
set(SUITE_INSTALL_DATA share/vandoral)

# _suite_shared_libraries(<variable> <targets...>): the project's shared
# libraries the targets link, directly or through other libraries.
function(_suite_shared_libraries variable)
  set(pending ${ARGN})
  set(seen)
  set(shared)
  while(pending)
    list(POP_FRONT pending target)
    if(NOT TARGET ${target} OR target IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${target})
    get_target_property(imported ${target} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND shared ${target})
    endif()
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${target} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link ${links})
      # A static library names what it links for its users as $<LINK_ONLY:x>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT link MATCHES "^\\$<" AND TARGET ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${variable} ${shared} PARENT_SCOPE)
endfunction()

# suite_install(PROGRAMS <targets...> ADDONS <targets...>): installs the
# shared libraries of the programs and add-ons, the add-ons, and the run
# paths by which each finds its libraries once installed.
function(suite_install)
  cmake_parse_arguments(I "" "" "PROGRAMS;ADDONS" ${ARGN})
  _suite_shared_libraries(libraries ${I_PROGRAMS} ${I_ADDONS})
  set_target_properties(${I_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN/../${SUITE_INSTALL_LIB}")
  if(libraries)
    set_target_properties(${libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${libraries} LIBRARY DESTINATION ${SUITE_INSTALL_LIB})
  endif()
  if(I_ADDONS)
    set_target_properties(${I_ADDONS} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
    install(TARGETS ${I_ADDONS} LIBRARY DESTINATION ${SUITE_INSTALL_LIB}/add-ons)
  endif()
endfunction()

# The desktop entries, the suite's file types and the programs' icons,
# drawn at build time from the programs' own pictures.
function(suite_install_desktop)
  set(desktop ${CMAKE_SOURCE_DIR}/desktop)
  set(icons ${CMAKE_BINARY_DIR}/icons)
  set(drovi_picture ${CMAKE_BINARY_DIR}/drovi-picture.ppm)
  find_program(SUITE_ICONS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  add_custom_command(OUTPUT ${drovi_picture}
    COMMAND drovi-picture ${drovi_picture}
    DEPENDS drovi-picture
    COMMENT "Writing Drovi's picture")
  add_custom_command(OUTPUT ${icons}/hicolor/48x48/apps/vellumix.png
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${icons}
    COMMAND ${SUITE_ICONS_PYTHON} ${desktop}/make-icons.py ${icons}
      ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/lib/Vellumix-splashscreen.jpg
      ${CMAKE_SOURCE_DIR}/mail/store/tools/gen_icon_strips.py
      ${drovi_picture} ${CMAKE_SOURCE_DIR}/config/TessalineConfig.tga
    DEPENDS ${desktop}/make-icons.py ${drovi_picture} vellumix_pictures
      ${CMAKE_SOURCE_DIR}/mail/store/tools/gen_icon_strips.py
      ${CMAKE_SOURCE_DIR}/config/TessalineConfig.tga
    COMMENT "Drawing the programs' desktop icons")
  add_custom_target(suite_icons ALL DEPENDS ${icons}/hicolor/48x48/apps/vellumix.png)
  install(DIRECTORY ${icons}/hicolor DESTINATION share/icons)
  install(FILES ${desktop}/Vellumix.desktop ${desktop}/Parlec.desktop ${desktop}/Drovi.desktop
    ${desktop}/TessalineConfig.desktop DESTINATION share/applications)
  install(FILES ${desktop}/vandoral.xml DESTINATION share/mime/packages)
endfunction()
