# The operator's light desk at <script>.php?desk: a page of the list drawn
# with 1,000 waiting chats, and how soon a visitor's message reaches the desk
# (build/bench/bench_desk; needs the browser driver of the end-to-end tests
# and the chatfile tool).
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bench/bench_desk
    CONTENT "#!/bin/sh\nNODE_PATH=${RIVU_E2E_NPM}/node_modules exec ${RIVU_NODE} ${CMAKE_CURRENT_LIST_DIR}/bench_desk.js --program ${RIVU_PROGRAM_DIR} --chatfile $<TARGET_FILE:chatfile> \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
rivu_bench_quick(bench_quick_desk ${CMAKE_BINARY_DIR}/bench/bench_desk)

# The operator's desk in the program's browser: the light desk against the
# console movie in the player, both against the chat's script on loopback:
# time to signed in with the list drawn, memory with the desk signed in, and
# how soon a visitor's message reaches the program (build/bench/bench_deskview).
# The console movie's browser is a module of its own, loaded when first shown
# as the program's is, so neither desk finds the engine loaded before it.
add_library(bench_movieconsole MODULE ${CMAKE_CURRENT_LIST_DIR}/movieConsole.cpp)
target_link_libraries(bench_movieconsole PRIVATE Qt6::WebEngineWidgets)
set_target_properties(bench_movieconsole PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_executable(bench_deskview ${CMAKE_CURRENT_LIST_DIR}/bench_deskview.cpp)
target_link_libraries(bench_deskview PRIVATE rivuwindows Qt6::Test Qt6::Network)
target_compile_definitions(bench_deskview PRIVATE RIVU_PROGRAM_DIR="${RIVU_PROGRAM_DIR}")
set_target_properties(bench_deskview PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_deskview programfolder movies rivubrowser bench_movieconsole)
rivu_bench_quick(bench_quick_deskview bench_deskview)
