// The floor of the start-up benchmark: a bare Qt Widgets main window of the
// program's size, shown. Prints "shown" once the window is on the screen.
#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.resize(744, 607);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}
