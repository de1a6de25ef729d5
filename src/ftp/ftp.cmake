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

# The upload windows: server manager, upload window, server wizard and proxy
# window, on the engine and the chat document.
add_library(rivuftpwin STATIC
    ${CMAKE_CURRENT_LIST_DIR}/wServers.cpp ${CMAKE_CURRENT_LIST_DIR}/wServers.h
    ${CMAKE_CURRENT_LIST_DIR}/wFTP.cpp ${CMAKE_CURRENT_LIST_DIR}/wFTP.h
    ${CMAKE_CURRENT_LIST_DIR}/wServerWizard.cpp ${CMAKE_CURRENT_LIST_DIR}/wServerWizard.h
    ${CMAKE_CURRENT_LIST_DIR}/wProxy.cpp ${CMAKE_CURRENT_LIST_DIR}/wProxy.h
    ${CMAKE_SOURCE_DIR}/resources/forms/wServers.ui
    ${CMAKE_SOURCE_DIR}/resources/forms/wFTP.ui
    ${CMAKE_SOURCE_DIR}/resources/forms/wServerWizard.ui
    ${CMAKE_SOURCE_DIR}/resources/forms/wProxy.ui
)
target_link_libraries(rivuftpwin PUBLIC rivuftp rivudoc Qt6::Widgets)
target_link_libraries(rivulib PUBLIC rivuftpwin)
