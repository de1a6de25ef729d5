#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace Ui {
class TipsWindow;
}
class QAction;

// "Quick Tips": one line of the tips file at a time, with Previous and Next.
// Unchecking "Show Tips on Startup" and closing switches the tips off for
// good: the tips file is renamed to "tips2.txt", or, where it cannot be
// renamed, the choice is kept in the user's settings store. The window frees
// itself when it closes.
class TipsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TipsWindow(QAction *menuEntry, QStringList tips, const QString &path);
    ~TipsWindow() override;

    std::unique_ptr<Ui::TipsWindow> ui;
    // The "Show Tips" menu entry the window was opened for, or none.
    QPointer<QAction> menuEntry;
    QStringList tips;
    int index = 0;
    QString path;

    void showTip(int i);
    void nextTip();
    void previousTip();
    void showOnStartupClicked(bool checked);

    // Where the choice is kept when the tips file cannot be renamed.
    static const QString settingsKeyPath;

protected:
    void done(int result) override;
};

// Shows the tips window modally when the tips file exists and tips are on;
// otherwise only takes the check mark off the menu entry (when given).
// Throws IoError when the tips file exists but cannot be read.
void showTips(QAction *menuEntry);
// True when the tips have not been switched off.
bool tipsSwitchedOn();
