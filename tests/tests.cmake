# The chat file test tool: runs offscreen with the build's program folder.
add_executable(chatfile tests/tools/chatfile.cpp)
target_link_libraries(chatfile PRIVATE rivudoc)
target_compile_definitions(chatfile PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(chatfile PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(chatfile programfolder)

# The core tests need no window: they link the document library alone.
set(RIVU_TEST_LIBS rivudoc)
rivu_add_test(tst_lib tests/app/tst_lib.cpp)
rivu_add_test(tst_document tests/document/tst_document.cpp)
rivu_add_test(tst_chatfile tests/document/tst_chatfile.cpp)
rivu_add_test(tst_publish tests/publish/tst_publish.cpp)
unset(RIVU_TEST_LIBS)
