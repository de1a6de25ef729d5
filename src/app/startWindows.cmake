# The way in: start dialog with the recent chats, tips, about box, and the
# setup and save wizards.
# The seam every modal window goes through; the upload windows use it too.
target_sources(rivubase PRIVATE ${CMAKE_SOURCE_DIR}/src/app/modal.cpp ${CMAKE_SOURCE_DIR}/src/app/modal.h)
target_sources(rivulib PRIVATE
    ${CMAKE_SOURCE_DIR}/src/app/wNewOpen.cpp ${CMAKE_SOURCE_DIR}/src/app/wNewOpen.h
    ${CMAKE_SOURCE_DIR}/src/app/wTips.cpp ${CMAKE_SOURCE_DIR}/src/app/wTips.h
    ${CMAKE_SOURCE_DIR}/src/app/wAbout.cpp ${CMAKE_SOURCE_DIR}/src/app/wAbout.h
    ${CMAKE_SOURCE_DIR}/src/publish/wsetup.cpp ${CMAKE_SOURCE_DIR}/src/publish/wsetup.h
    ${CMAKE_SOURCE_DIR}/src/publish/wsave.cpp ${CMAKE_SOURCE_DIR}/src/publish/wsave.h
    ${CMAKE_SOURCE_DIR}/resources/forms/wNewOpen.ui
    ${CMAKE_SOURCE_DIR}/resources/forms/wTips.ui
    ${CMAKE_SOURCE_DIR}/resources/forms/wAbout.ui
    ${CMAKE_SOURCE_DIR}/resources/forms/wsetup.ui
    ${CMAKE_SOURCE_DIR}/resources/forms/wsave.ui
)
