# The designer window: main window form, property panels, picture checks,
# single-instance guard and the program's own pictures.
target_sources(rivulib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/main_panels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/colorPicker.cpp ${CMAKE_CURRENT_LIST_DIR}/colorPicker.h
    ${CMAKE_CURRENT_LIST_DIR}/pictureInfo.cpp ${CMAKE_CURRENT_LIST_DIR}/pictureInfo.h
    ${CMAKE_CURRENT_LIST_DIR}/singleInstance.cpp ${CMAKE_CURRENT_LIST_DIR}/singleInstance.h
    ${CMAKE_CURRENT_LIST_DIR}/artwork.cpp ${CMAKE_CURRENT_LIST_DIR}/artwork.h
    ${CMAKE_CURRENT_LIST_DIR}/openPage.cpp ${CMAKE_CURRENT_LIST_DIR}/openPage.h
    ${CMAKE_SOURCE_DIR}/resources/forms/main.ui
)
