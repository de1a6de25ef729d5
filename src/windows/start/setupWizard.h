#pragma once

#include "wizardPages.h"

#include <memory>

namespace Ui {
class SetupWizard;
}
class ChatDesign;
class QLabel;
class QAbstractButton;
class QLineEdit;
class ChatHost;

// "RivuVivo Setup": leads a new chat onto the user's site. Asks for the web
// address of the folder the chat will live in (an http:// or https:// address;
// "http://" is put in front of one typed without it), has the chat saved, derives
// the chat's page and script addresses from that address, offers the upload,
// and ends with the address visitors use and the link snippet. Cancel throws
// the new chat away. Made once at start-up, shown modally at each use.
class SetupWizard : public ChatWizard
{
    Q_OBJECT
public:
    explicit SetupWizard(ChatHost *mainWindow);
    ~SetupWizard() override;

    std::unique_ptr<Ui::SetupWizard> ui;

    // Opens on page 1 with the address "http://" and "Next >>" disabled.
    void execute();

    void addressEdited();
    void checkAddressAndSave(); // "Next >>" on page 1
    void finish();              // "Finish"
    void cancel();              // "Cancel"
    void editChatNow();

protected:
    void reject() override;

private:
    ChatHost *mainWindow;
};

// The one setup wizard, while it exists.
extern SetupWizard *theSetupWizard;
