# Tests of the published chat: the chat server's script tests and the
# end-to-end run of a published chat in headless Chromium with Ruffle.
find_program(RIVU_PHP php)
if(RIVU_PHP)
    add_test(NAME chat_server_script
        COMMAND ${RIVU_PHP} ${CMAKE_SOURCE_DIR}/tests/php/chat_server_test.php ${RIVU_PROGRAM_DIR}/php/chat.php)
    set_tests_properties(chat_server_script PROPERTIES TIMEOUT 300)
else()
    message(WARNING "php not found: the chat server tests are not registered")
endif()
