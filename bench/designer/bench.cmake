# Repaint cost of moving one component with 50 and with 500 on the canvas.
add_executable(bench_designer_repaint ${CMAKE_CURRENT_LIST_DIR}/repaint.cpp)
target_link_libraries(bench_designer_repaint PRIVATE rivuwindows)
target_compile_definitions(bench_designer_repaint PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(bench_designer_repaint PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_designer_repaint programfolder)
rivu_bench_quick(bench_quick_designer_repaint bench_designer_repaint)

# Undo cost with 1,000 steps on the stack against one step, on 500 components.
add_executable(bench_designer_undo ${CMAKE_CURRENT_LIST_DIR}/undo.cpp)
target_link_libraries(bench_designer_undo PRIVATE rivuwindows)
target_compile_definitions(bench_designer_undo PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(bench_designer_undo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_designer_undo programfolder)
rivu_bench_quick(bench_quick_designer_undo bench_designer_undo)
