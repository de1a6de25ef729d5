# The designer window: canvas, main window, property panels, undo; and a tool
# that takes its pictures.
foreach(t canvas mainwindow panels undo)
    rivu_add_test(tst_designer_${t} rivuwindows ${CMAKE_CURRENT_LIST_DIR}/tst_${t}.cpp
        ${CMAKE_CURRENT_LIST_DIR}/designerFixture.h)
endforeach()
# The main window test starts the real program for the single-instance guard.
add_dependencies(tst_designer_mainwindow rivuvivo)
target_sources(tst_designer_mainwindow PRIVATE ${CMAKE_SOURCE_DIR}/src/app/singleInstance.cpp)
target_include_directories(tst_designer_mainwindow PRIVATE ${CMAKE_SOURCE_DIR}/src/app)
target_link_libraries(tst_designer_mainwindow PRIVATE Qt6::Network)

add_executable(designer_shots ${CMAKE_CURRENT_LIST_DIR}/shots.cpp)
target_link_libraries(designer_shots PRIVATE rivuwindows)
target_compile_definitions(designer_shots PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(designer_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(designer_shots programfolder)
