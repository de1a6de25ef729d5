# Poll benchmark of the chat server script: build/bench/bench_chatpoll runs it
# against the program folder's chat.php.
find_program(RIVU_BENCH_PHP php)
if(RIVU_BENCH_PHP)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bench/bench_chatpoll
        CONTENT "#!/bin/sh\nexec ${RIVU_BENCH_PHP} ${CMAKE_CURRENT_LIST_DIR}/bench_chatpoll.php ${RIVU_PROGRAM_DIR}/php/chat.php \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    rivu_bench_quick(bench_quick_chatpoll ${CMAKE_BINARY_DIR}/bench/bench_chatpoll)
endif()

# Load benchmark: build/bench/bench_chatload [VISITORS] [SECONDS] [IDLE]
# [--two-pools] [--nginx-cache] runs the program folder's chat.php behind nginx
# and php-fpm that it starts on loopback (two pools sharing a MariaDB server
# with --two-pools), chatting visitors beside idle page views.
if(RIVU_BENCH_PHP)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bench/bench_chatload
        CONTENT "#!/bin/sh\nexec ${RIVU_BENCH_PHP} ${CMAKE_CURRENT_LIST_DIR}/bench_chatload.php ${RIVU_PROGRAM_DIR}/php/chat.php \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    rivu_bench_quick(bench_quick_chatload ${CMAKE_BINARY_DIR}/bench/bench_chatload)
endif()

# History search benchmark: build/bench/bench_chatsearch [MESSAGES] [ROUNDS]
# searches 100,000 stored messages on SQLite, MariaDB and PostgreSQL.
if(RIVU_BENCH_PHP)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bench/bench_chatsearch
        CONTENT "#!/bin/sh\nexec ${RIVU_BENCH_PHP} ${CMAKE_CURRENT_LIST_DIR}/bench_chatsearch.php ${RIVU_PROGRAM_DIR}/php/chat.php \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    rivu_bench_quick(bench_quick_chatsearch ${CMAKE_BINARY_DIR}/bench/bench_chatsearch)
endif()
