# Upload benchmark of the transfer against curl's command-line tool.
add_executable(bench_ftpupload ${CMAKE_CURRENT_LIST_DIR}/bench_ftpupload.cpp)
target_link_libraries(bench_ftpupload PRIVATE rivuftp)
target_include_directories(bench_ftpupload PRIVATE ${CMAKE_SOURCE_DIR}/tests/ftp)
target_compile_definitions(bench_ftpupload PRIVATE RIVU_FTP_TOOLS="${CMAKE_SOURCE_DIR}/tests/ftp")
set_target_properties(bench_ftpupload PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
rivu_bench_quick(bench_quick_ftpupload bench_ftpupload)

# The upload window against the transfer alone, and the log's cost as it grows.
add_executable(bench_uploadwindow ${CMAKE_CURRENT_LIST_DIR}/bench_uploadwindow.cpp)
target_link_libraries(bench_uploadwindow PRIVATE rivuwindows)
target_include_directories(bench_uploadwindow PRIVATE ${CMAKE_SOURCE_DIR}/tests/ftp)
target_compile_definitions(bench_uploadwindow PRIVATE RIVU_FTP_TOOLS="${CMAKE_SOURCE_DIR}/tests/ftp"
    RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(bench_uploadwindow PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_uploadwindow programfolder)
rivu_bench_quick(bench_quick_uploadwindow bench_uploadwindow)
