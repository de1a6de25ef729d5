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
