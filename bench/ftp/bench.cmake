# Upload benchmark of the transfer against curl's command-line tool.
add_executable(bench_ftpupload ${CMAKE_CURRENT_LIST_DIR}/bench_ftpupload.cpp)
target_link_libraries(bench_ftpupload PRIVATE rivuftp)
target_include_directories(bench_ftpupload PRIVATE ${CMAKE_SOURCE_DIR}/tests/ftp)
target_compile_definitions(bench_ftpupload PRIVATE RIVU_FTP_TOOLS="${CMAKE_SOURCE_DIR}/tests/ftp")
set_target_properties(bench_ftpupload PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
rivu_bench_quick(bench_quick_ftpupload bench_ftpupload)
