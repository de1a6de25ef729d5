# The fidelity check: reference designs drawn by the canvas, the light chat and
# the chat movie in Ruffle, compared component by component (needs the browser
# driver of the end-to-end test).
add_executable(fidelity_canvas ${CMAKE_CURRENT_LIST_DIR}/canvasShots.cpp)
target_link_libraries(fidelity_canvas PRIVATE rivuwindows)
target_compile_definitions(fidelity_canvas PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(fidelity_canvas PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(fidelity_canvas programfolder)

add_test(NAME chat_fidelity
    COMMAND ${RIVU_NODE} ${CMAKE_SOURCE_DIR}/tests/fidelity/fidelity.js --program ${RIVU_PROGRAM_DIR}
            --canvas $<TARGET_FILE:fidelity_canvas> --data ${CMAKE_SOURCE_DIR}/tests/data
            --shots ${CMAKE_BINARY_DIR}/tests/fidelity-shots)
set_tests_properties(chat_fidelity PROPERTIES TIMEOUT 900
    ENVIRONMENT "NODE_PATH=${RIVU_E2E_NPM}/node_modules;QT_QPA_PLATFORM=offscreen")
