# The FTP engine: the transfer on libcurl and the server profile store.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)

add_library(rivuftp STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ftpTransfer.cpp ${CMAKE_CURRENT_LIST_DIR}/ftpTransfer.h
    ${CMAKE_CURRENT_LIST_DIR}/serverProfiles.cpp ${CMAKE_CURRENT_LIST_DIR}/serverProfiles.h
    ${CMAKE_CURRENT_LIST_DIR}/settingsKey.cpp ${CMAKE_CURRENT_LIST_DIR}/settingsKey.h
)
target_include_directories(rivuftp PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(rivuftp PUBLIC rivubase Qt6::Core CURL::libcurl OpenSSL::SSL OpenSSL::Crypto)

target_link_libraries(rivulib PUBLIC rivuftp)
