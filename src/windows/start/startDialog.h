#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class StartDialog;
}
class ChatHost;

// The start dialog: where the user begins. A new chat leads into the setup
// wizard; a chat from the list of recent chats, or any chat file picked with
// Browse, opens in the operator view. The dialog lives for the whole run and
// is shown modally each time. It keeps the recent list in the user's settings
// store: restored (less the chats whose file is gone) when it is made, stored
// each time it closes and when it ends with the program.
class StartDialog : public QDialog
{
    Q_OBJECT
public:
    explicit StartDialog(ChatHost *mainWindow);
    ~StartDialog() override;

    std::unique_ptr<Ui::StartDialog> ui;
    // Set by the main window when it first shows the dialog, at start-up.
    bool shownAtStart = false;

    // Shows the dialog modally.
    void execute();
    // Puts an entry ("name : path of the chat file") at the top of the list.
    void addRecent(const QString &entry);
    QStringList recentEntries() const;

    // "Create a New Rivu Vivo", "Browse", and "Open" (also a double click).
    void startNewChat();
    void browseForChat();
    void openSelected();

    // Where the list is kept in the user's settings store.
    static const QString settingsKeyPath;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void restoreList();
    void storeList();
    void setEntries(const QStringList &entries);

    ChatHost *mainWindow;
};

// The one start dialog, while it exists.
extern StartDialog *theStartDialog;
