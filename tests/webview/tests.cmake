# The program's browser: preview window, operator view, settings window, and
# the operator's chat desk end to end.
rivu_add_test(tst_preview tests/webview/tst_preview.cpp tests/webview/webFixture.h tests/designer/designerFixture.h)
rivu_add_test(tst_operatorview tests/webview/tst_operatorview.cpp tests/webview/webFixture.h
    tests/designer/designerFixture.h)
rivu_add_test(tst_settings tests/webview/tst_settings.cpp tests/webview/webFixture.h tests/designer/designerFixture.h)
# These look into the engine's view the program's browser makes.
foreach(t tst_preview tst_operatorview tst_settings)
    target_link_libraries(${t} PRIVATE Qt6::WebEngineWidgets)
endforeach()
# The program's start without the engine, and a browser whose module is missing.
rivu_add_test(tst_browsermodule tests/webview/tst_browsermodule.cpp)

# The operator's chat desk end to end: the desk tool runs the program's main
# window; the journey (web server, visitor in headless Chromium) is driven by
# tests/e2e/operator_e2e.js.
add_executable(operatordesk tests/tools/operatordesk.cpp)
target_link_libraries(operatordesk PRIVATE rivulib Qt6::Test Qt6::WebEngineWidgets)
target_compile_definitions(operatordesk PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(operatordesk PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(operatordesk programfolder)
if(TARGET e2edriver AND TARGET chatfile)
    add_test(NAME operator_desk_end_to_end
        COMMAND ${RIVU_NODE} ${CMAKE_SOURCE_DIR}/tests/e2e/operator_e2e.js --program ${RIVU_PROGRAM_DIR}
                --chatfile $<TARGET_FILE:chatfile> --desk $<TARGET_FILE:operatordesk>
                --shots ${CMAKE_BINARY_DIR}/tests/e2e-shots)
    set_tests_properties(operator_desk_end_to_end PROPERTIES TIMEOUT 480
        ENVIRONMENT "NODE_PATH=${RIVU_E2E_NPM}/node_modules;QT_QPA_PLATFORM=offscreen")
endif()
