#pragma once

#include <QMainWindow>

class QScrollArea;
class FflashMovie;

// The designer's main window: the canvas of the open chat in a scrolling area.
class TwMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TwMain(QWidget *parent = nullptr);
    ~TwMain() override;

    // Replaces the open chat by a new one.
    void newDocument();
    // Keeps the canvas centred in the scrolling area, top-left when larger.
    void layoutCanvas();

    QScrollArea *moviePanel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
