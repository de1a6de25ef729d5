#include "wsave.h"

#include "artwork.h"
#include "errors.h"
#include "flashDoc.h"
#include "chatHost.h"
#include "modal.h"
#include "ui_wsave.h"
#include "commands.h"
#include "wizardPages.h"

TsaveWin *saveWin = nullptr;

TsaveWin::TsaveWin(ChatHost *main) : ui(std::make_unique<Ui::TsaveWin>()), mainWindow(main)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("saveWin"));
    wizard::styleHeaders(this, artwork::Picture::SaveChat);
    wizard::wireClosingPage(this, ui->Label14, ui->RzEdit1, ui->SpeedButton1);

    connect(ui->RzButton1, &QPushButton::clicked, this, &TsaveWin::RzButton1Click);
    connect(ui->Button2, &QPushButton::clicked, this, [this] { showPage(2); });
    connect(ui->Button12, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, &TsaveWin::RzBitBtn1Click);
    connect(ui->Button3, &QPushButton::clicked, this, [this] { showPage(1); });
    connect(ui->Button5, &QPushButton::clicked, this, [this] { showPage(3); });
    connect(ui->Button14, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Button6, &QPushButton::clicked, this, [this] { showPage(2); });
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
    ui->Label14->clear();
    ui->RzEdit1->clear();
    ui->Button2->setEnabled(false);
    if (saveChat())
        modal::exec(this);
}

int TsaveWin::currentPage() const
{
    return ui->PageControl1->currentIndex() + 1;
}

void TsaveWin::showPage(int page)
{
    ui->PageControl1->setCurrentIndex(page - 1);
    QPushButton *def = page == 1 ? ui->RzButton1 : page == 2 ? ui->RzBitBtn1 : ui->Button7;
    def->setDefault(true);
    def->setFocus();
}

void TsaveWin::RzButton1Click()
{
    saveChat();
}

bool TsaveWin::saveChat()
{
    bool saved = false;
    runCommand([&] { saved = currentMovie && saveAs(*currentMovie); });
    if (!saved)
        return false;
    wizard::fillClosingPage(ui->Label14, ui->RzEdit1);
    ui->Button2->setEnabled(true);
    showPage(2);
    return true;
}

void TsaveWin::RzBitBtn1Click()
{
    uploadChat();
    showPage(3);
}

void TsaveWin::Button7Click()
{
    accept();
    runCommand([this] { mainWindow->admibToolButton8Click(); });
}
