# The designer window: its tests and a tool that takes its pictures.
add_executable(designer_shots tests/designer/shots.cpp)
target_link_libraries(designer_shots PRIVATE rivulib)
target_compile_definitions(designer_shots PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(designer_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(designer_shots programfolder)

rivu_add_test(tst_designer_canvas tests/designer/tst_canvas.cpp tests/designer/designerFixture.h)
rivu_add_test(tst_designer_mainwindow tests/designer/tst_mainwindow.cpp tests/designer/designerFixture.h)
add_dependencies(tst_designer_mainwindow rivuvivo)
rivu_add_test(tst_designer_panels tests/designer/tst_panels.cpp tests/designer/designerFixture.h)
# Undo and redo of design steps, and the panels' long texts.
rivu_add_test(tst_designer_undo tests/designer/tst_undo.cpp tests/designer/designerFixture.h)
