# Runs vellumix-image as a user would: converts, describes and refuses.
# Arguments: TOOL, DATA (the fixtures), WORK (a scratch folder).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/root/boot/home)
file(COPY ${DATA}/anim3.gif ${DATA}/rgba.png DESTINATION ${WORK}/root/boot/home)

function(run expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env VANDORAL_ROOT=${WORK}/root
    ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected)
    message(FATAL_ERROR "vellumix-image ${ARGN}: exit ${rc}, wanted ${expected}\n${out}${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_signature file signature)
  file(READ ${WORK}/root/boot/home/${file} head LIMIT 4 HEX)
  if(NOT head STREQUAL signature)
    message(FATAL_ERROR "${file} begins with ${head}, wanted ${signature}")
  endif()
endfunction()

# The first frame of an animation to PNG, by the extension.
run(0 /boot/home/anim3.gif /boot/home/first.png)
expect_signature(first.png 89504e47)
# To a still GIF of two colours, dithered, by identifier.
run(0 /boot/home/rgba.png /boot/home/two.gif --format 2 --colors 2 --dither)
expect_signature(two.gif 47494638)
# A single picture to ".gif" without an identifier: the still GIF writer,
# one image in the file.
run(0 /boot/home/rgba.png /boot/home/single.gif)
expect_signature(single.gif 47494638)
run(0 --info /boot/home/single.gif)
if(NOT output MATCHES "5 x 4")
  message(FATAL_ERROR "unexpected --info output for single.gif:\n${output}")
endif()
# One image descriptor (at 0,0, 5 x 4) and no looping block of an animation.
file(READ ${WORK}/root/boot/home/single.gif bytes HEX)
string(REGEX MATCHALL "2c0000000005000400" images "${bytes}")
list(LENGTH images image_count)
string(FIND "${bytes}" "4e45545343415045322e30" loop_block)
if(NOT image_count EQUAL 1 OR NOT loop_block EQUAL -1)
  message(FATAL_ERROR "single.gif holds ${image_count} images, loop block at ${loop_block}")
endif()
run(0 /boot/home/rgba.png /boot/home/copy.tga)
expect_signature(copy.tga 00000200)
# The information of the reader.
run(0 --info /boot/home/anim3.gif)
if(NOT output MATCHES "4 x 3" OR NOT output MATCHES "gce_delay")
  message(FATAL_ERROR "unexpected --info output:\n${output}")
endif()
# Refusals: no writer for the name, nothing to read, bad arguments.
run(1 /boot/home/rgba.png /boot/home/out.unknown)
run(1 /boot/home/missing.png /boot/home/out.png)
run(2 /boot/home/rgba.png)
run(2 /boot/home/rgba.png /boot/home/out.png --colors many)
