// A second reference for the start-up benchmark (not its floor): a Qt Widgets
// main window of the program's size with the least a real main window has,
// text — a menu bar, one tool button with a caption and a label — shown. It
// shows what drawing any text costs over the bare window (the fonts are
// found and loaded). Prints "shown" once the window is on the screen.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.resize(744, 607);
    w.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&New"));
    w.menuBar()->addMenu(QStringLiteral("&Help"));
    QToolBar *tools = w.addToolBar(QStringLiteral("Tools"));
    tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tools->addAction(QStringLiteral("New"));
    w.setCentralWidget(new QLabel(QStringLiteral("The chat desk appears here once a chat is opened or saved.")));
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}
