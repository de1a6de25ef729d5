# The chat file round trip, replayed by the normal build over the seed corpus
# and every input that once failed (a fault found once stays found).
add_executable(replay_chatfile ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_chatfile.cpp)
target_link_libraries(replay_chatfile PRIVATE rivudocument)
target_compile_definitions(replay_chatfile PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(replay_chatfile PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(replay_chatfile programfolder)
add_test(NAME fuzz_chatfile_replay
         COMMAND replay_chatfile ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/regressions)
set_tests_properties(fuzz_chatfile_replay PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
