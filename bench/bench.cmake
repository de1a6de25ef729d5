# Benchmarks (not tests): each prints its figure as a ratio against a floor
# measured in the same run.
add_executable(bench_chatfile ${CMAKE_CURRENT_LIST_DIR}/bench_chatfile.cpp)
target_link_libraries(bench_chatfile PRIVATE rivupublish)
target_compile_definitions(bench_chatfile PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(bench_chatfile PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
rivu_bench_quick(bench_quick_chatfile bench_chatfile)

# Refusing files no chat file resembles, before the XML parser sees them.
add_executable(bench_refusal ${CMAKE_CURRENT_LIST_DIR}/bench_refusal.cpp)
target_link_libraries(bench_refusal PRIVATE rivudocument)
target_compile_definitions(bench_refusal PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(bench_refusal PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
rivu_bench_quick(bench_quick_refusal bench_refusal)

# The benchmarks of each part of the program.
include(${CMAKE_CURRENT_LIST_DIR}/ftp/bench.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/chatserver/bench.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/designer/bench.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/webview/bench.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/lightchat/bench.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/desk/bench.cmake)
