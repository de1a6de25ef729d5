# The windows: each test program links the windows library and drives real
# widgets under the offscreen platform, with scripted dialog answers.
set(RIVU_TESTS_WINDOWS ${CMAKE_CURRENT_LIST_DIR})
# Where the loopback FTP, FTPS and SFTP servers of the tests live.
set(RIVU_FTP_TOOLS_DIR ${CMAKE_SOURCE_DIR}/tests/ftp)

# The command runner, Save As and the upload command.
rivu_add_test(tst_commands rivuwindows ${CMAKE_CURRENT_LIST_DIR}/tst_commands.cpp)
# A name for every control of every window, for screen readers.
rivu_add_test(tst_accessiblenames rivuwindows ${CMAKE_CURRENT_LIST_DIR}/tst_accessiblenames.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/designer/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/start/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/upload/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/publish/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/desk/tests.cmake)
