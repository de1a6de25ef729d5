#pragma once

#include "wizardPages.h"

#include <memory>

namespace Ui {
class SaveWizard;
}
class ChatHost;

// "Save": the main window's save command. Saves the chat (the window opens
// only when the user confirms the Save As), offers the upload and ends with
// the address visitors use and the link snippet; "Finish" switches to the
// operator view. Made once at start-up, shown modally at each use.
class SaveWizard : public ChatWizard
{
    Q_OBJECT
public:
    explicit SaveWizard(ChatHost *mainWindow);
    ~SaveWizard() override;

    std::unique_ptr<Ui::SaveWizard> ui;

    // Saves through Save As; shows the window on page 2 when confirmed.
    void execute();

    void saveAgain(); // "Browse"
    void finish();    // "Finish"

private:
    // Save As; when confirmed, the closing page is filled and shown.
    bool saveChat();

    ChatHost *mainWindow;
};

// The one save wizard, while it exists.
extern SaveWizard *theSaveWizard;
