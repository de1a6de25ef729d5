# The chat file test tool: runs offscreen with the build's program folder.
add_executable(chatfile tests/tools/chatfile.cpp)
target_link_libraries(chatfile PRIVATE rivulib)
target_compile_definitions(chatfile PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(chatfile PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(chatfile programfolder)

rivu_add_test(tst_lib tests/app/tst_lib.cpp)
rivu_add_test(tst_document tests/document/tst_document.cpp)
