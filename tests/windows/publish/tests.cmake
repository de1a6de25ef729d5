# The preview and the settings window (the program's browser).
foreach(t preview settings)
    rivu_add_test(tst_${t} rivuwindows ${CMAKE_CURRENT_LIST_DIR}/tst_${t}.cpp ${RIVU_TESTS_WINDOWS}/webFixture.h)
    # These look into the engine's view the program's browser makes.
    target_link_libraries(tst_${t} PRIVATE Qt6::WebEngineWidgets)
endforeach()
