# The program's browser (QtWebEngine): the preview window, the operator view of
# the main window and the settings window.
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
target_sources(rivulib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/webView.cpp ${CMAKE_CURRENT_LIST_DIR}/webView.h
    ${CMAKE_CURRENT_LIST_DIR}/main_admin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wSettings.cpp ${CMAKE_CURRENT_LIST_DIR}/wSettings.h
    ${CMAKE_SOURCE_DIR}/src/publish/wPreview.cpp ${CMAKE_SOURCE_DIR}/src/publish/wPreview.h
    ${CMAKE_SOURCE_DIR}/resources/forms/wPreview.ui
    ${CMAKE_SOURCE_DIR}/resources/forms/wSettings.ui
)
target_include_directories(rivulib PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/src/publish)
target_link_libraries(rivulib PUBLIC Qt6::WebEngineWidgets)
