#pragma once

#include "wizardPages.h"

#include <memory>

namespace Ui {
class TsaveWin;
}
class ChatHost;

// "Save": the main window's save command. Saves the chat (the window opens
// only when the user confirms the Save As), offers the upload and ends with
// the address visitors use and the link snippet; "Finish" switches to the
// operator view. Made once at start-up, shown modally at each use.
class TsaveWin : public ChatWizard
{
    Q_OBJECT
public:
    explicit TsaveWin(ChatHost *mainWindow);
    ~TsaveWin() override;

    std::unique_ptr<Ui::TsaveWin> ui;

    // Saves through Save As; shows the window on page 2 when confirmed.
    void execute();

    void RzButton1Click(); // "Browse"
    void Button7Click();   // "Finish"

private:
    // Save As; when confirmed, the closing page is filled and shown.
    bool saveChat();

    ChatHost *mainWindow;
};

// The one save wizard, while it exists.
extern TsaveWin *saveWin;
