# The program's browser (QtWebEngine): the preview window, the operator view of
# the main window and the settings window. The engine's view lives in a module
# of its own (rivubrowser, beside the executable), loaded the first time a page
# is shown, so the program's start does not load the engine's libraries.
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
add_library(rivubrowser MODULE
    ${CMAKE_CURRENT_LIST_DIR}/browserEngine.cpp ${CMAKE_CURRENT_LIST_DIR}/browserModule.h)
target_link_libraries(rivubrowser PRIVATE Qt6::WebEngineWidgets)
set_target_properties(rivubrowser PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${RIVU_PROGRAM_DIR})

target_sources(rivulib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/webView.cpp ${CMAKE_CURRENT_LIST_DIR}/webView.h
    ${CMAKE_CURRENT_LIST_DIR}/browserModule.h
    ${CMAKE_CURRENT_LIST_DIR}/main_admin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wSettings.cpp ${CMAKE_CURRENT_LIST_DIR}/wSettings.h
    ${CMAKE_SOURCE_DIR}/src/publish/wPreview.cpp ${CMAKE_SOURCE_DIR}/src/publish/wPreview.h
    ${CMAKE_SOURCE_DIR}/resources/forms/wPreview.ui
    ${CMAKE_SOURCE_DIR}/resources/forms/wSettings.ui
)
target_include_directories(rivulib PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/src/publish)
# Whatever links the program's windows can open a page.
add_dependencies(rivulib rivubrowser)
