# The base: path routines, colours, escaping, the program folders.
rivu_add_test(tst_lib rivucore ${CMAKE_CURRENT_LIST_DIR}/tst_lib.cpp)
