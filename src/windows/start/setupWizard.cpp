#include "setupWizard.h"

#include "artwork.h"
#include "chatDesign.h"
#include "chatHost.h"
#include "commands.h"
#include "dialogs.h"
#include "errors.h"
#include "modal.h"
#include "paths.h"
#include "publish.h"
#include "ui_setupWizard.h"
#include "webAddress.h"
#include "wizardPages.h"

#include <QLineEdit>
#include <QPushButton>

SetupWizard *theSetupWizard = nullptr;

SetupWizard::SetupWizard(ChatHost *main) : ui(std::make_unique<Ui::SetupWizard>()), mainWindow(main)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("setupWizard"));
    setUpPages({ui->pages,
                {ui->nextButton1, ui->uploadButton, ui->finishButton},
                ui->addressEdit,
                ui->backButton2,
                ui->nextButton2,
                ui->backButton3,
                ui->uploadButton,
                ui->chatAddressLink,
                ui->snippetEdit,
                ui->copySnippetButton,
                mainWindow},
               artwork::Drawing::NewChat);
    wizard::onClick(ui->editChatNote, [this] { editChatNow(); });
    // The note shows its whole text, down to the buttons at the most.
    ui->editChatNote->setFixedHeight(ui->editChatNote->heightForWidth(ui->editChatNote->width()));

    connect(ui->addressEdit, &QLineEdit::textEdited, this, &SetupWizard::addressEdited);
    connect(ui->nextButton1, &QPushButton::clicked, this, &SetupWizard::checkAddressAndSave);
    connect(ui->cancelButton1, &QPushButton::clicked, this, &SetupWizard::cancel);
    connect(ui->cancelButton2, &QPushButton::clicked, this, &SetupWizard::cancel);
    connect(ui->finishButton, &QPushButton::clicked, this, &SetupWizard::finish);
    theSetupWizard = this;
}

SetupWizard::~SetupWizard()
{
    if (theSetupWizard == this)
        theSetupWizard = nullptr;
}

void SetupWizard::execute()
{
    showPage(1);
    clearClosingPage();
    ui->addressEdit->setText(QStringLiteral("http://"));
    ui->nextButton1->setEnabled(false);
    modal::exec(this);
}

void SetupWizard::addressEdited()
{
    ui->nextButton1->setEnabled(true);
}

void SetupWizard::checkAddressAndSave()
{
    // Only an address a browser can reach can work for the chat; one typed
    // without http:// gets it, and the user sees the address that is used.
    const WebAddress typed = checkWebAddress(ui->addressEdit->text());
    if (!typed.usable()) {
        dialogs::message(typed.refusal, windowTitle());
        ui->addressEdit->setFocus();
        ui->addressEdit->selectAll();
        return;
    }
    if (ui->addressEdit->text() != typed.address)
        ui->addressEdit->setText(typed.address);
    if (typed.schemeAdded)
        dialogs::message(typed.notice(), windowTitle());
    runCommand([this] {
        if (mainWindow->design() && saveAs(*mainWindow->design())) {
            const QString U = withWebSlash(ui->addressEdit->text());
            mainWindow->design()->setChatPageUrl(U + mainWindow->design()->baseName + QStringLiteral(".html"));
            mainWindow->design()->setScriptUrl(U + mainWindow->design()->baseName + QStringLiteral(".php"));
            mainWindow->design()->siteFolderUrl = U;
            fillClosingPage();
            // The chat file, the page and the script carry the new addresses.
            saveChat(*mainWindow->design());
        }
    });
    showPage(2);
}

void SetupWizard::finish()
{
    // The start dialog that ran the wizard closes once the wizard is done.
    accept();
    runCommand([this] { mainWindow->showOperatorPage(); });
}

void SetupWizard::editChatNow()
{
    // As its text says: the wizard is complete and the chat opens for editing.
    accept();
    mainWindow->showEditingView();
}

void SetupWizard::cancel()
{
    mainWindow->closeChat();
    QDialog::reject();
}

void SetupWizard::reject()
{
    // The close box and Escape cancel like "Cancel" while there is one; on the
    // last page the chat is saved and set up, so they only close.
    if (currentPage() < 3)
        cancel();
    else
        QDialog::reject();
}
