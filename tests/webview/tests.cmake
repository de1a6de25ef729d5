# The program's browser: preview window, operator view, settings window, and
# the operator's chat desk end to end.
rivu_add_test(tst_preview tests/webview/tst_preview.cpp tests/webview/webFixture.h tests/designer/designerFixture.h)
rivu_add_test(tst_operatorview tests/webview/tst_operatorview.cpp tests/webview/webFixture.h
    tests/designer/designerFixture.h)
rivu_add_test(tst_settings tests/webview/tst_settings.cpp tests/webview/webFixture.h tests/designer/designerFixture.h)
