# The operator view, and the operator's chat desk end to end: the desk tool
# runs the program's main window; the journey (web server, visitor in
# headless Chromium) is driven by tests/e2e/operator_e2e.js.
rivu_add_test(tst_operatorview rivuwindows ${CMAKE_CURRENT_LIST_DIR}/tst_operatorview.cpp
    ${RIVU_TESTS_WINDOWS}/webFixture.h)
target_link_libraries(tst_operatorview PRIVATE Qt6::WebEngineWidgets)
# The desk against the chat's script served on loopback by PHP's web server.
rivu_add_test(tst_desk rivuwindows ${CMAKE_CURRENT_LIST_DIR}/tst_desk.cpp ${RIVU_TESTS_WINDOWS}/webFixture.h)
target_link_libraries(tst_desk PRIVATE Qt6::WebEngineWidgets Qt6::Network)

add_test(NAME operator_desk_end_to_end
    COMMAND ${RIVU_NODE} ${CMAKE_SOURCE_DIR}/tests/e2e/operator_e2e.js --program ${RIVU_PROGRAM_DIR}
            --chatfile $<TARGET_FILE:chatfile> --desk $<TARGET_FILE:operatordesk>
            --shots ${CMAKE_BINARY_DIR}/tests/e2e-shots)
set_tests_properties(operator_desk_end_to_end PROPERTIES TIMEOUT 480
    ENVIRONMENT "NODE_PATH=${RIVU_E2E_NPM}/node_modules;QT_QPA_PLATFORM=offscreen")
