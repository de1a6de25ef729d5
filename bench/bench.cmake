# Benchmarks (not tests): each prints its figure as a ratio against a floor
# measured in the same run.
add_executable(bench_chatfile bench/bench_chatfile.cpp)
target_link_libraries(bench_chatfile PRIVATE rivudoc)
target_compile_definitions(bench_chatfile PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(bench_chatfile PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
rivu_bench_quick(bench_quick_chatfile bench_chatfile)

# Refusing files no chat file resembles, before the XML parser sees them.
add_executable(bench_refusal bench/bench_refusal.cpp)
target_link_libraries(bench_refusal PRIVATE rivudoc)
target_compile_definitions(bench_refusal PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(bench_refusal PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
rivu_bench_quick(bench_quick_refusal bench_refusal)

# The operator's light desk (node and headless Chromium).
include(${CMAKE_CURRENT_LIST_DIR}/desk/bench.cmake)
