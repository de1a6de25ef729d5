# The way in: start dialog, recent chats, tips, about box, and the setup and
# save wizards; a new user's first run, end to end, with an FTP server on loopback.
foreach(t startwindows wizards firstrun)
    rivu_add_test(tst_${t} rivuwindows ${CMAKE_CURRENT_LIST_DIR}/tst_${t}.cpp ${CMAKE_CURRENT_LIST_DIR}/startFixture.h
        ${CMAKE_SOURCE_DIR}/tests/common/modalScript.h)
endforeach()
# The first run goes on to a visitor's browser: headless Chromium driven by
# the browser journeys' driver opens the uploaded page.
target_compile_definitions(tst_firstrun PRIVATE RIVU_FTP_TOOLS="${RIVU_FTP_TOOLS_DIR}"
    RIVU_NODE="${RIVU_NODE}" RIVU_NODE_PATH="${RIVU_E2E_NPM}/node_modules"
    RIVU_VISITOR_PAGE="${CMAKE_CURRENT_LIST_DIR}/visitorPage.js")
add_dependencies(tst_firstrun e2edriver)
target_link_libraries(tst_firstrun PRIVATE Qt6::Network)
# Pictures of the start windows and wizards, for looking at by eye.
add_executable(start_shots ${CMAKE_CURRENT_LIST_DIR}/start_shots.cpp)
target_link_libraries(start_shots PRIVATE rivuwindows Qt6::Test)
target_compile_definitions(start_shots PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(start_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(start_shots programfolder)
