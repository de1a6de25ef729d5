# Tests of the FTP engine; they stand on rivuftp alone.
rivu_add_test(tst_ftptransfer rivuftp ${CMAKE_CURRENT_LIST_DIR}/tst_ftptransfer.cpp ${CMAKE_CURRENT_LIST_DIR}/loopbackServer.h)
target_link_libraries(tst_ftptransfer PRIVATE Qt6::Network)
target_compile_definitions(tst_ftptransfer PRIVATE RIVU_FTP_TOOLS="${CMAKE_CURRENT_LIST_DIR}")

rivu_add_test(tst_serverprofiles rivuftp ${CMAKE_CURRENT_LIST_DIR}/tst_serverprofiles.cpp)

rivu_add_test(tst_ftplisting rivuftp ${CMAKE_CURRENT_LIST_DIR}/tst_ftplisting.cpp)

# The passwords in the desktop's keychain: run inside a D-Bus session of its
# own with gnome-keyring's Secret Service (keychainSession.sh), never the
# user's; the FTP server on loopback for a profile saved the old way.
add_executable(tst_keychain ${CMAKE_CURRENT_LIST_DIR}/tst_keychain.cpp ${CMAKE_CURRENT_LIST_DIR}/loopbackServer.h)
target_link_libraries(tst_keychain PRIVATE rivuftp Qt6::Test)
set_target_properties(tst_keychain PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_compile_definitions(tst_keychain PRIVATE RIVU_FTP_TOOLS="${CMAKE_CURRENT_LIST_DIR}")
add_test(NAME tst_keychain COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/keychainSession.sh $<TARGET_FILE:tst_keychain>)
set_tests_properties(tst_keychain PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)

# The question whether a chat's script answers at its web address, against
# PHP's web server on loopback.
rivu_add_test(tst_scriptcheck rivuftp ${CMAKE_CURRENT_LIST_DIR}/tst_scriptcheck.cpp ${CMAKE_CURRENT_LIST_DIR}/loopbackServer.h)
target_link_libraries(tst_scriptcheck PRIVATE Qt6::Network)
target_compile_definitions(tst_scriptcheck PRIVATE RIVU_FTP_TOOLS="${CMAKE_CURRENT_LIST_DIR}")
