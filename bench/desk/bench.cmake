# The operator's light desk at <script>.php?desk: a page of the list drawn
# with 1,000 waiting chats, and how soon a visitor's message reaches the desk
# (build/bench/bench_desk; needs the browser driver of the end-to-end tests
# and the chatfile tool).
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bench/bench_desk
    CONTENT "#!/bin/sh\nNODE_PATH=${RIVU_E2E_NPM}/node_modules exec ${RIVU_NODE} ${CMAKE_CURRENT_LIST_DIR}/bench_desk.js --program ${RIVU_PROGRAM_DIR} --chatfile $<TARGET_FILE:chatfile> \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
rivu_bench_quick(bench_quick_desk ${CMAKE_BINARY_DIR}/bench/bench_desk)
