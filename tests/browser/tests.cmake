# The program's start without the browser engine, and a browser whose module is missing.
rivu_add_test(tst_browsermodule rivuwindows ${CMAKE_CURRENT_LIST_DIR}/tst_browsermodule.cpp)
