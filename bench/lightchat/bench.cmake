# Light chat against the movie in Ruffle: bytes loaded and time until the
# visitor can type (build/bench/bench_lightchat; needs the browser driver of
# the end-to-end test and the chatfile tool).
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bench/bench_lightchat
    CONTENT "#!/bin/sh\nNODE_PATH=${RIVU_E2E_NPM}/node_modules exec ${RIVU_NODE} ${CMAKE_CURRENT_LIST_DIR}/bench_lightchat.js --program ${RIVU_PROGRAM_DIR} --chatfile $<TARGET_FILE:chatfile> \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
rivu_bench_quick(bench_quick_lightchat ${CMAKE_BINARY_DIR}/bench/bench_lightchat)
