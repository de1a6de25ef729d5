#include "wsetup.h"

#include "artwork.h"
#include "wizardPages.h"
#include "errors.h"
#include "flashDoc.h"
#include "lib.h"
#include "chatHost.h"
#include "modal.h"
#include "ui_wsetup.h"
#include "commands.h"
#include "dialogs.h"
#include "publish.h"
#include "webAddress.h"

#include <QLineEdit>
#include <QPushButton>

TsetupWin *setupWin = nullptr;

TsetupWin::TsetupWin(ChatHost *main) : ui(std::make_unique<Ui::TsetupWin>()), mainWindow(main)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("setupWin"));
    setUpPages({ui->PageControl1, {ui->Button4, ui->RzBitBtn1, ui->Button7}, ui->ewww, ui->Button3, ui->Button5,
                ui->Button6, ui->RzBitBtn1, ui->Label14, ui->RzEdit1, ui->SpeedButton1},
               artwork::Picture::NewChat);
    wizard::onClick(ui->Label22, [this] { Label22Click(); });
    // The note shows its whole text, down to the buttons at the most.
    ui->Label22->setFixedHeight(ui->Label22->heightForWidth(ui->Label22->width()));

    connect(ui->ewww, &QLineEdit::textEdited, this, &TsetupWin::ewwwChange);
    connect(ui->Button4, &QPushButton::clicked, this, &TsetupWin::Button4Click);
    connect(ui->Button13, &QPushButton::clicked, this, &TsetupWin::Button13Click);
    connect(ui->Button14, &QPushButton::clicked, this, &TsetupWin::Button13Click);
    connect(ui->Button7, &QPushButton::clicked, this, &TsetupWin::Button7Click);
    setupWin = this;
}

TsetupWin::~TsetupWin()
{
    if (setupWin == this)
        setupWin = nullptr;
}

void TsetupWin::execute()
{
    showPage(1);
    clearClosingPage();
    ui->ewww->setText(QStringLiteral("http://"));
    ui->Button4->setEnabled(false);
    modal::exec(this);
}

void TsetupWin::ewwwChange()
{
    ui->Button4->setEnabled(true);
}

void TsetupWin::Button4Click()
{
    // Only an address a browser can reach can work for the chat; one typed
    // without http:// gets it, and the user sees the address that is used.
    const WebAddress typed = checkWebAddress(ui->ewww->text());
    if (!typed.usable()) {
        dialogs::message(typed.refusal, windowTitle());
        ui->ewww->setFocus();
        ui->ewww->selectAll();
        return;
    }
    if (ui->ewww->text() != typed.address)
        ui->ewww->setText(typed.address);
    if (typed.schemeAdded)
        dialogs::message(typed.notice(), windowTitle());
    runCommand([this] {
        if (currentMovie && saveAs(*currentMovie)) {
            const QString U = addSlash(ui->ewww->text());
            currentMovie->setChatPath(U + currentMovie->baseName + QStringLiteral(".html"));
            currentMovie->setPhpPath(U + currentMovie->baseName + QStringLiteral(".php"));
            currentMovie->siteFolderUrl = U;
            fillClosingPage();
            // The chat file, the page and the script carry the new addresses.
            saveChat(*currentMovie);
        }
    });
    showPage(2);
}

void TsetupWin::Button7Click()
{
    // The start dialog that ran the wizard closes once the wizard is done.
    accept();
    runCommand([this] { mainWindow->showAdminPage(); });
}

void TsetupWin::Label22Click()
{
    // As its text says: the wizard is complete and the chat opens for editing.
    accept();
    mainWindow->xddgfdfdgClick();
}

void TsetupWin::Button13Click()
{
    if (currentMovie)
        currentMovie->closeDocument();
    QDialog::reject();
}

void TsetupWin::reject()
{
    // The close box and Escape cancel like "Cancel" while there is one; on the
    // last page the chat is saved and set up, so they only close.
    if (currentPage() < 3)
        Button13Click();
    else
        QDialog::reject();
}
