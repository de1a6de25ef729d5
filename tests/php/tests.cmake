# Tests of the chat server script's sources (resources/program/php/src/); the
# script tests against a web server are in tests/e2e/tests.cmake.
find_program(RIVU_PHP php REQUIRED)

# Single sources loaded without a web server: office hours, addresses and
# proxies, the limits.
add_test(NAME chat_script_parts COMMAND ${RIVU_PHP} ${CMAKE_CURRENT_LIST_DIR}/parts_test.php)
set_tests_properties(chat_script_parts PROPERTIES TIMEOUT 60)

# The program folder's php/chat.php is the sources joined now, valid PHP, and
# keeps every action of the protocol.
add_test(NAME chat_script_joined
    COMMAND ${RIVU_PHP} ${CMAKE_CURRENT_LIST_DIR}/joined_test.php ${RIVU_PROGRAM_DIR}/php/chat.php ${CMAKE_COMMAND})
set_tests_properties(chat_script_joined PROPERTIES TIMEOUT 60)
