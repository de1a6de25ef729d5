# The chat file test tool: writes, re-reads and publishes chat files through
# the program's own document; runs offscreen with the build's program folder.
add_executable(chatfile ${CMAKE_CURRENT_LIST_DIR}/chatfile.cpp)
target_link_libraries(chatfile PRIVATE rivupublish)
target_compile_definitions(chatfile PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(chatfile PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(chatfile programfolder)

# The operator's chat desk tool: runs the program's main window for the desk journey.
add_executable(operatordesk ${CMAKE_CURRENT_LIST_DIR}/operatordesk.cpp)
target_link_libraries(operatordesk PRIVATE rivuwindows Qt6::Test Qt6::WebEngineWidgets)
target_compile_definitions(operatordesk PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(operatordesk PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(operatordesk programfolder)

# The tool's publishing refuses what the program's does: a received chat's
# pictures and sound outside its folder, the script that came with it.
add_test(NAME chatfile_received COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/publishReceived.sh $<TARGET_FILE:chatfile>
                                        ${CMAKE_SOURCE_DIR}/tests/data)
set_tests_properties(chatfile_received PROPERTIES TIMEOUT 120)

# Reading and writing chat files needs no display platform at all.
add_test(NAME chatfile_headless COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/headlessRoundTrip.sh $<TARGET_FILE:chatfile>
                                        ${CMAKE_SOURCE_DIR}/tests/e2e/data/design.xml)
set_tests_properties(chatfile_headless PROPERTIES TIMEOUT 120)

# The designer's field tables and the chat file reader of the movie and the
# light chat know the same attributes; each one they disagree on is named.
add_test(NAME design_fields_agree
    COMMAND bash -c "\"$1\" fields > \"$3/design_fields.txt\" && \"$2\" -cp \"$4/movies/shared\" -cp \"$4/movies/tests\" --run FieldAgreementTest \"$3/design_fields.txt\""
            bash $<TARGET_FILE:chatfile> ${RIVU_HAXE} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
set_tests_properties(design_fields_agree PROPERTIES TIMEOUT 120)
