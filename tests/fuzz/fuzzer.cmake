# The libFuzzer target (clang only; CMake option RIVU_FUZZ). The whole build
# then carries the address and undefined-behaviour checks, see CMakeLists.txt.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "RIVU_FUZZ needs clang (CXX=clang++)")
endif()
add_executable(fuzz_chatfile ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_chatfile.cpp)
target_link_libraries(fuzz_chatfile PRIVATE rivudocument)
target_compile_definitions(fuzz_chatfile PRIVATE RIVU_LIBFUZZER RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
target_link_options(fuzz_chatfile PRIVATE -fsanitize=fuzzer)
set_target_properties(fuzz_chatfile PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
add_dependencies(fuzz_chatfile programfolder)
