# The published file set, the pages and the operator login in the script.
rivu_add_test(tst_publish rivupublish ${CMAKE_CURRENT_LIST_DIR}/tst_publish.cpp)
