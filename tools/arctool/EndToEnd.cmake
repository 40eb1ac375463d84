# arctool on archives it must refuse or only partly unpack.
# Called with -DARCTOOL=... -DWORK=<scratch folder>.
include(${CMAKE_CURRENT_LIST_DIR}/../toolsupport/ToolTest.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

run(0 ${ARCTOOL} --help)
expect_output("Usage: arctool")
# Shorter than the 8-byte header.
file(WRITE ${WORK}/short.arc "ABC")
run(fail ${ARCTOOL} list ${WORK}/short.arc)
expect_output("shorter than the archive header")
# N = 0x41414141 entries of 44 bytes in a file of 12 bytes.
file(WRITE ${WORK}/count.arc "AAAAAAAAAAAA")
run(fail ${ARCTOOL} list ${WORK}/count.arc)
expect_output("directory runs past the end")
run(fail ${ARCTOOL} list ${WORK}/absent.arc)
expect_output("not a file")
run(fail ${ARCTOOL} unpack ${WORK}/count.arc)
expect_output("Usage")
run(fail ${ARCTOOL} extract ${WORK}/count.arc ${WORK}/x)
expect_output("Usage")
message(STATUS "arctool on damaged archives: passed")
