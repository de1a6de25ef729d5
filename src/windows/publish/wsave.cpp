/*
 * A save wizard. execute saves the open chat through Save As and, only when that succeeds, shows
 * this dialog modally on page 2. Browse saves again, and Finish closes the dialog and then runs
 * the main window's admibToolButton8Click.
 */
#include "wsave.h"

#include "artwork.h"
#include "errors.h"
#include "flashDoc.h"
#include "chatHost.h"
#include "modal.h"
#include "ui_wsave.h"
#include "commands.h"
#include "wizardPages.h"

// The constructor sets this, and the destructor clears it only while it still points at that same
// object.
TsaveWin *saveWin = nullptr;

TsaveWin::TsaveWin(ChatHost *main) : ui(std::make_unique<Ui::TsaveWin>()), mainWindow(main)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("saveWin"));
    setUpPages({ui->PageControl1, {ui->RzButton1, ui->RzBitBtn1, ui->Button7}, nullptr, ui->Button3, ui->Button5,
                ui->Button6, ui->RzBitBtn1, ui->Label14, ui->RzEdit1, ui->SpeedButton1},
               artwork::Picture::SaveChat);

    connect(ui->RzButton1, &QPushButton::clicked, this, &TsaveWin::RzButton1Click);
    connect(ui->Button2, &QPushButton::clicked, this, [this] { showPage(2); });
    connect(ui->Button12, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Button14, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Button7, &QPushButton::clicked, this, &TsaveWin::Button7Click);
    saveWin = this;
}

TsaveWin::~TsaveWin()
{
    if (saveWin == this)
        saveWin = nullptr;
}

void TsaveWin::execute()
{
    clearClosingPage();
    // Stays disabled until a save succeeds; saveChat enables it.
    ui->Button2->setEnabled(false);
    if (saveChat())
        modal::exec(this);
}

void TsaveWin::RzButton1Click()
{
    saveChat();
}

bool TsaveWin::saveChat()
{
    bool saved = false;
    // saved stays false when no movie is open or Save As does not complete, and the window's pages
    // are then left as they were.
    runCommand([&] { saved = currentMovie && saveAs(*currentMovie); });
    if (!saved)
        return false;
    fillClosingPage();
    ui->Button2->setEnabled(true);
    showPage(2);
    return true;
}

void TsaveWin::Button7Click()
{
    accept();
    runCommand([this] { mainWindow->admibToolButton8Click(); });
}
