/*
 * Runs the save flow. execute resets the closing page and disables Next, then saves through Save
 * As, and only when the save succeeds shows the wizard modally through modal::exec. saveAgain
 * repeats the save from inside the shown window, and finish closes it before switching the main
 * window to the operator view.
 */
#include "saveWizard.h"

#include "artwork.h"
#include "chatDesign.h"
#include "chatHost.h"
#include "commands.h"
#include "errors.h"
#include "modal.h"
#include "ui_saveWizard.h"
#include "wizardPages.h"

// The destructor clears this only if it still points to that wizard, so a newer wizard's pointer
// is kept.
SaveWizard *theSaveWizard = nullptr;

SaveWizard::SaveWizard(ChatHost *main) : ui(std::make_unique<Ui::SaveWizard>()), mainWindow(main)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("saveWizard"));
    setUpPages({ui->pages,
                {ui->saveAsButton, ui->uploadButton, ui->finishButton},
                nullptr,
                ui->backButton2,
                ui->nextButton2,
                ui->backButton3,
                ui->uploadButton,
                ui->chatAddressLink,
                ui->snippetEdit,
                ui->copySnippetButton,
                mainWindow},
               artwork::Drawing::SaveChat);

    connect(ui->saveAsButton, &QPushButton::clicked, this, &SaveWizard::saveAgain);
    connect(ui->nextButton1, &QPushButton::clicked, this, [this] { showPage(2); });
    connect(ui->cancelButton1, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cancelButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->finishButton, &QPushButton::clicked, this, &SaveWizard::finish);
    theSaveWizard = this;
}

SaveWizard::~SaveWizard()
{
    if (theSaveWizard == this)
        theSaveWizard = nullptr;
}

void SaveWizard::execute()
{
    clearClosingPage();
    ui->nextButton1->setEnabled(false);
    if (saveChat())
        modal::exec(this);
}

void SaveWizard::saveAgain()
{
    saveChat();
}

bool SaveWizard::saveChat()
{
    bool saved = false;
    // saved stays false when the main window has no design, so nothing is saved or shown.
    runCommand([&] { saved = mainWindow->design() && saveAs(*mainWindow->design()); });
    if (!saved)
        return false;
    fillClosingPage();
    ui->nextButton1->setEnabled(true);
    showPage(2);
    return true;
}

void SaveWizard::finish()
{
    accept();
    // The wizard is accepted first, then the main window switches to the operator view.
    runCommand([this] { mainWindow->showOperatorView(); });
}
