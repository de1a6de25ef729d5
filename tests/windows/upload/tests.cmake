# The upload windows: without a server, and against real servers end to end.
rivu_add_test(tst_ftpwindows rivuwindows ${CMAKE_CURRENT_LIST_DIR}/tst_ftpwindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/uploadFixture.h)
rivu_add_test(tst_upload rivuwindows ${CMAKE_CURRENT_LIST_DIR}/tst_upload.cpp ${CMAKE_CURRENT_LIST_DIR}/uploadFixture.h)
target_link_libraries(tst_upload PRIVATE Qt6::Network)
target_compile_definitions(tst_upload PRIVATE RIVU_FTP_TOOLS="${RIVU_FTP_TOOLS_DIR}")
# Pictures of the upload windows, for looking at them.
add_executable(upload_shots ${CMAKE_CURRENT_LIST_DIR}/upload_shots.cpp)
target_link_libraries(upload_shots PRIVATE rivuwindows Qt6::Test Qt6::Network)
target_compile_definitions(upload_shots PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}" RIVU_FTP_TOOLS="${RIVU_FTP_TOOLS_DIR}")
set_target_properties(upload_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(upload_shots programfolder)
