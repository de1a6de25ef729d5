# Tests of the FTP engine; they stand on rivuftp alone.
set(RIVU_TEST_LIBS rivuftp)

rivu_add_test(tst_ftptransfer ${CMAKE_CURRENT_LIST_DIR}/tst_ftptransfer.cpp ${CMAKE_CURRENT_LIST_DIR}/loopbackServer.h)
target_link_libraries(tst_ftptransfer PRIVATE Qt6::Network)
target_compile_definitions(tst_ftptransfer PRIVATE RIVU_FTP_TOOLS="${CMAKE_CURRENT_LIST_DIR}")

rivu_add_test(tst_serverprofiles ${CMAKE_CURRENT_LIST_DIR}/tst_serverprofiles.cpp)

unset(RIVU_TEST_LIBS)

# The upload windows: without a server, and against real servers end to end.
rivu_add_test(tst_ftpwindows ${CMAKE_CURRENT_LIST_DIR}/tst_ftpwindows.cpp ${CMAKE_CURRENT_LIST_DIR}/uploadFixture.h)
rivu_add_test(tst_upload ${CMAKE_CURRENT_LIST_DIR}/tst_upload.cpp ${CMAKE_CURRENT_LIST_DIR}/uploadFixture.h
    ${CMAKE_SOURCE_DIR}/tests/designer/designerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/loopbackServer.h)
target_link_libraries(tst_upload PRIVATE Qt6::Network)
target_compile_definitions(tst_upload PRIVATE RIVU_FTP_TOOLS="${CMAKE_CURRENT_LIST_DIR}")
# Pictures of the upload windows, for looking at them.
add_executable(upload_shots ${CMAKE_CURRENT_LIST_DIR}/upload_shots.cpp ${CMAKE_CURRENT_LIST_DIR}/loopbackServer.h)
target_link_libraries(upload_shots PRIVATE rivulib)
target_compile_definitions(upload_shots PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}" RIVU_FTP_TOOLS="${CMAKE_CURRENT_LIST_DIR}")
set_target_properties(upload_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(upload_shots programfolder)
