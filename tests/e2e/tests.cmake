# Tests of the published chat: the chat server's script tests and the
# end-to-end run of a published chat in headless Chromium with Ruffle.
find_program(RIVU_PHP php REQUIRED)
find_program(RIVU_NODE node REQUIRED)
find_program(RIVU_NPM npm REQUIRED)

add_test(NAME chat_server_script
    COMMAND ${RIVU_PHP} ${CMAKE_SOURCE_DIR}/tests/php/chat_server_test.php ${RIVU_PROGRAM_DIR}/php/chat.php)
set_tests_properties(chat_server_script PROPERTIES TIMEOUT 300)
# The same tests with the chats kept in a MariaDB and in a PostgreSQL server
# that each run starts for itself on 127.0.0.1.
foreach(rivu_chat_db mariadb postgres)
    add_test(NAME chat_server_script_${rivu_chat_db}
        COMMAND ${RIVU_PHP} ${CMAKE_SOURCE_DIR}/tests/php/chat_server_test.php ${RIVU_PROGRAM_DIR}/php/chat.php
                --database ${rivu_chat_db})
    set_tests_properties(chat_server_script_${rivu_chat_db} PROPERTIES TIMEOUT 300)
endforeach()

# The script in a real site's web server and faults: the README's nginx lines
# with Debian's fastcgi_params on a high port, and a data folder whose file
# system fills up.
add_test(NAME chat_server_script_faults
    COMMAND ${RIVU_PHP} ${CMAKE_SOURCE_DIR}/tests/php/server_faults_test.php ${RIVU_PROGRAM_DIR}/php/chat.php)
set_tests_properties(chat_server_script_faults PROPERTIES TIMEOUT 300)

# The chat file reader the chat movie and the light chat share, on Haxe's interpreter.
find_program(RIVU_HAXE haxe REQUIRED)
add_test(NAME chat_movie_reader
    COMMAND ${RIVU_HAXE} -cp ${CMAKE_SOURCE_DIR}/movies/shared -cp ${CMAKE_SOURCE_DIR}/movies/tests --run DesignTest)
set_tests_properties(chat_movie_reader PROPERTIES TIMEOUT 120)
# The visitor's and the operator's sessions, which the movies and the light
# chat and desk share, against a scripted chat server on a clock the test moves.
add_test(NAME chat_session
    COMMAND ${RIVU_HAXE} -cp ${CMAKE_SOURCE_DIR}/movies/shared -cp ${CMAKE_SOURCE_DIR}/movies/tests --run ChatSessionTest)
add_test(NAME desk_session
    COMMAND ${RIVU_HAXE} -cp ${CMAKE_SOURCE_DIR}/movies/shared -cp ${CMAKE_SOURCE_DIR}/movies/tests --run DeskSessionTest)
set_tests_properties(chat_session desk_session PROPERTIES TIMEOUT 120)

# The browser driver, at the version pinned by the lock file, installed in the
# build folder. It drives the Debian chromium package; it never fetches a browser.
set(RIVU_E2E_NPM ${CMAKE_BINARY_DIR}/npm/e2e)
add_custom_command(
    OUTPUT ${RIVU_E2E_NPM}/installed.stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RIVU_E2E_NPM}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tests/e2e/package.json ${CMAKE_SOURCE_DIR}/tests/e2e/package-lock.json ${RIVU_E2E_NPM}
    COMMAND ${CMAKE_COMMAND} -E env PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
            ${RIVU_NPM} ci --prefix ${RIVU_E2E_NPM} --no-audit --no-fund --ignore-scripts --loglevel=error
    COMMAND ${CMAKE_COMMAND} -E touch ${RIVU_E2E_NPM}/installed.stamp
    DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/package.json ${CMAKE_SOURCE_DIR}/tests/e2e/package-lock.json
    COMMENT "Installing the browser driver for the end-to-end test"
    VERBATIM)
add_custom_target(e2edriver ALL DEPENDS ${RIVU_E2E_NPM}/installed.stamp)

# The design is published with the program's own publishing (the chatfile tool).
set(RIVU_E2E_ARGS --program ${RIVU_PROGRAM_DIR} --shots ${CMAKE_BINARY_DIR}/tests/e2e-shots
    --chatfile $<TARGET_FILE:chatfile>)
add_test(NAME chat_end_to_end COMMAND ${RIVU_NODE} ${CMAKE_SOURCE_DIR}/tests/e2e/chat_e2e.js ${RIVU_E2E_ARGS})
set_tests_properties(chat_end_to_end PROPERTIES TIMEOUT 600
    ENVIRONMENT "NODE_PATH=${RIVU_E2E_NPM}/node_modules;QT_QPA_PLATFORM=offscreen")

# The operator's light desk at <script>.php?desk, in a plain browser.
add_test(NAME desk_end_to_end COMMAND ${RIVU_NODE} ${CMAKE_SOURCE_DIR}/tests/e2e/desk_e2e.js
    --program ${RIVU_PROGRAM_DIR} --chatfile $<TARGET_FILE:chatfile> --shots ${CMAKE_BINARY_DIR}/tests/e2e-shots)
set_tests_properties(desk_end_to_end PROPERTIES TIMEOUT 600
    ENVIRONMENT "NODE_PATH=${RIVU_E2E_NPM}/node_modules;QT_QPA_PLATFORM=offscreen")

# A hostile site's frames ("Origin: null") against a published script, and a
# chat file whose font names carry style rules, in headless Chromium.
add_test(NAME chat_hostile_page COMMAND ${RIVU_NODE} ${CMAKE_SOURCE_DIR}/tests/e2e/hostile_e2e.js ${RIVU_E2E_ARGS})
set_tests_properties(chat_hostile_page PROPERTIES TIMEOUT 300
    ENVIRONMENT "NODE_PATH=${RIVU_E2E_NPM}/node_modules;QT_QPA_PLATFORM=offscreen")

# What the light desk offers beyond the messages: canned replies, typing both
# ways, who the visitor is, the history, a visitor's chats exported and erased.
add_test(NAME desk_features_end_to_end COMMAND ${RIVU_NODE} ${CMAKE_SOURCE_DIR}/tests/e2e/desk_features_e2e.js
    --program ${RIVU_PROGRAM_DIR} --chatfile $<TARGET_FILE:chatfile> --shots ${CMAKE_BINARY_DIR}/tests/e2e-shots)
set_tests_properties(desk_features_end_to_end PROPERTIES TIMEOUT 600
    ENVIRONMENT "NODE_PATH=${RIVU_E2E_NPM}/node_modules;QT_QPA_PLATFORM=offscreen")

# The visitor's side of the light chat: a message left outside the office
# hours reaching the owner's e-mail, a phone's width, an idle page's requests,
# the title and sound of an answer to a hidden tab.
add_test(NAME visitor_end_to_end COMMAND ${RIVU_NODE} ${CMAKE_SOURCE_DIR}/tests/e2e/visitor_e2e.js
    --program ${RIVU_PROGRAM_DIR} --chatfile $<TARGET_FILE:chatfile> --shots ${CMAKE_BINARY_DIR}/tests/e2e-shots)
set_tests_properties(visitor_end_to_end PROPERTIES TIMEOUT 600
    ENVIRONMENT "NODE_PATH=${RIVU_E2E_NPM}/node_modules;QT_QPA_PLATFORM=offscreen")

# The visitor's outbox under faults: the chat server away for 15 s and more
# (PHP's web server, SQLite), and a write lock held past the chat's patience
# behind nginx and php-fpm set up with the README's lines, the chats in a
# MariaDB and in a PostgreSQL server: every message shown at once, then sent
# or not sent, kept across a reload, and stored exactly once.
add_test(NAME outbox_server_down_end_to_end
    COMMAND ${RIVU_NODE} ${CMAKE_SOURCE_DIR}/tests/e2e/outbox_e2e.js ${RIVU_E2E_ARGS} --fault down)
set_tests_properties(outbox_server_down_end_to_end PROPERTIES TIMEOUT 300
    ENVIRONMENT "NODE_PATH=${RIVU_E2E_NPM}/node_modules;QT_QPA_PLATFORM=offscreen")
foreach(rivu_chat_db mariadb postgres)
    add_test(NAME outbox_write_lock_${rivu_chat_db}_end_to_end
        COMMAND ${RIVU_NODE} ${CMAKE_SOURCE_DIR}/tests/e2e/outbox_e2e.js ${RIVU_E2E_ARGS} --fault lock --database ${rivu_chat_db})
    set_tests_properties(outbox_write_lock_${rivu_chat_db}_end_to_end PROPERTIES TIMEOUT 400
        ENVIRONMENT "NODE_PATH=${RIVU_E2E_NPM}/node_modules;QT_QPA_PLATFORM=offscreen")
endforeach()
