# Tests of the FTP engine; they stand on rivuftp alone.
rivu_add_test(tst_ftptransfer rivuftp ${CMAKE_CURRENT_LIST_DIR}/tst_ftptransfer.cpp ${CMAKE_CURRENT_LIST_DIR}/loopbackServer.h)
target_link_libraries(tst_ftptransfer PRIVATE Qt6::Network)
target_compile_definitions(tst_ftptransfer PRIVATE RIVU_FTP_TOOLS="${CMAKE_CURRENT_LIST_DIR}")

rivu_add_test(tst_serverprofiles rivuftp ${CMAKE_CURRENT_LIST_DIR}/tst_serverprofiles.cpp)

rivu_add_test(tst_ftplisting rivuftp ${CMAKE_CURRENT_LIST_DIR}/tst_ftplisting.cpp)

# The question whether a chat's script answers at its web address, against
# PHP's web server on loopback.
rivu_add_test(tst_scriptcheck rivuftp ${CMAKE_CURRENT_LIST_DIR}/tst_scriptcheck.cpp ${CMAKE_CURRENT_LIST_DIR}/loopbackServer.h)
target_link_libraries(tst_scriptcheck PRIVATE Qt6::Network)
target_compile_definitions(tst_scriptcheck PRIVATE RIVU_FTP_TOOLS="${CMAKE_CURRENT_LIST_DIR}")
