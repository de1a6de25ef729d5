#pragma once

#include <QString>

class ChatDesign;

// What the start dialog and the two wizards ask of the main window, which
// holds the open chat and its two views. They know the main window only
// through this, so neither includes the other.
class ChatHost
{
public:
    virtual ~ChatHost() = default;
    // The open chat, or none.
    virtual ChatDesign *design() const = 0;
    // "New": a new chat (the save question first, when the open one has changes).
    virtual void newChat() = 0;
    // "Open": a chat file picked in the Open dialog.
    virtual void browseForChat() = 0;
    // True when the pending action may go on (see MainWindow::confirmSave).
    virtual bool confirmSave() = 0;
    // Closes the open chat without a question (the setup wizard's Cancel throws its new chat away).
    virtual void closeChat() = 0;
    // Reads a chat file; only a file that reads replaces the open chat.
    virtual void openChat(const QString &path) = 0;
    // Writes the open chat's operator page and shows it in the operator view.
    virtual void showOperatorPage() = 0;
    // "RivuVivo with Users" and "Edit Chat".
    virtual void showOperatorView() = 0;
    virtual void showEditingView() = 0;
};
