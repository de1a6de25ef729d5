/*
 * Builds the designer's main window around a scroll area whose holder widget carries the chat
 * canvas, and keeps that canvas placed. The constructor sets up the area and then opens a first
 * document. newDocument replaces the canvas. layoutCanvas sizes the holder to at least the
 * viewport and centres the canvas in it. eventFilter reruns the layout whenever the viewport or
 * the canvas is resized.
 */
#include "main.h"

#include "flashDoc.h"

#include <QEvent>
#include <QScrollArea>

TwMain::TwMain(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Marrowind Rivu Vivo 4.0"));
    resize(744, 607);
    setMinimumSize(700, 600);
    moviePanel = new QScrollArea(this);
    moviePanel->setObjectName(QStringLiteral("moviePanel"));
    moviePanel->setFrameShape(QFrame::NoFrame);
    // With resizing off, the holder keeps the size layoutCanvas gives it, so the area scrolls only
    // when the canvas is larger than the viewport.
    moviePanel->setWidgetResizable(false);
    moviePanel->setStyleSheet(QStringLiteral("QScrollArea#moviePanel, QScrollArea#moviePanel > QWidget > QWidget { background: #c0c0c0; }"));
    auto *holder = new QWidget;
    moviePanel->setWidget(holder);
    moviePanel->viewport()->installEventFilter(this);
    setCentralWidget(moviePanel);
    // This runs last because newDocument needs the holder widget and the viewport filter set up
    // above.
    newDocument();
}

TwMain::~TwMain()
{
    if (currentMovie)
        currentMovie->closeDocument();
}

void TwMain::newDocument()
{
    if (currentMovie)
        currentMovie->closeDocument();
    currentMovie = new FflashMovie(moviePanel->widget());
    currentMovie->installEventFilter(this);
    currentMovie->show();
    layoutCanvas();
}

void TwMain::layoutCanvas()
{
    QWidget *holder = moviePanel->widget();
    QSize view = moviePanel->viewport()->size();
    if (!currentMovie) {
        holder->resize(view);
        return;
    }
    int w = currentMovie->width(), h = currentMovie->height();
    holder->resize(std::max(view.width(), w), std::max(view.height(), h));
    // With a 600×500 viewport and a 400×300 canvas, the holder is 600×500 and the canvas is placed
    // at (100, 100).
    int left = w < view.width() ? (view.width() - w) / 2 : 0;
    int top = h < view.height() ? (view.height() - h) / 2 : 0;
    currentMovie->move(left, top);
}

bool TwMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == moviePanel->viewport() || watched == currentMovie))
        layoutCanvas();
    return QMainWindow::eventFilter(watched, event);
}
