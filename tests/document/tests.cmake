# The chat document and its chat file.
rivu_add_test(tst_document rivudocument ${CMAKE_CURRENT_LIST_DIR}/tst_document.cpp)
rivu_add_test(tst_chatfile rivudocument ${CMAKE_CURRENT_LIST_DIR}/tst_chatfile.cpp)
rivu_add_test(tst_fields rivudocument ${CMAKE_CURRENT_LIST_DIR}/tst_fields.cpp)
