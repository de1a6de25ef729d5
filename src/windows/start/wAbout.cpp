/*
 * Shows a fixed-size about box, freed when it closes, centred over the dialogs' owner window or,
 * without one, over the primary screen's usable area. The website label works as a link: an event
 * filter opens the home page when the left button is released over it.
 */
#include "wAbout.h"

#include "dialogs.h"
#include "lib.h"
#include "modal.h"
#include "ui_wAbout.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

const QString TwinAbout::homePage = QStringLiteral("http://www.marrowind.com");

void showAbout()
{
    modal::exec(new TwinAbout(dialogs::owner()));
}

TwinAbout::TwinAbout(QWidget *centreOver) : ui(std::make_unique<Ui::TwinAbout>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(266, 238);
    const QRect over =
        centreOver
            ? centreOver->frameGeometry()
            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect());
    move(over.center() - rect().center());

    ui->lblTitle->setText(QStringLiteral("Marrowind Rivu Vivo 4.0"));
    ui->Label2->setText(QStringLiteral("Copyright \u00a9 2004-2026 Marrowind Software.\n"
                                       "All rights reserved. This program is licensed, not sold."));
    ui->Label3->setText(QStringLiteral("Marrowind Software\n14 Quarry Lane, Suite 3\nHollin Bay, OR 97000"));
    ui->Label4->setText(QStringLiteral("www.marrowind.com"));
    // The label has no click signal, so its mouse events go through eventFilter.
    ui->Label4->installEventFilter(this);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

TwinAbout::~TwinAbout() = default;

void TwinAbout::Label4Click()
{
    shellOpen(homePage);
}

bool TwinAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Label4 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        Label4Click();
    // The base result is returned unchanged, so the release still reaches the label.
    return QDialog::eventFilter(watched, event);
}
