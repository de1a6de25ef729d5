/*
 * An about dialog that deletes itself when closed. It centres itself over the given window, or
 * else over the primary screen's free area, and opens homePage when its link label is
 * left-clicked.
 */
#include "aboutBox.h"

#include "dialogs.h"
#include "modal.h"
#include "programFolder.h"
#include "ui_aboutBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

const QString AboutBox::homePage = QStringLiteral("http://www.marrowind.com");

void showAbout()
{
    // The box is given to itself: WA_DeleteOnClose, set in the constructor, deletes it once it
    // closes.
    modal::exec(new AboutBox(dialogs::owner()));
}

AboutBox::AboutBox(QWidget *centreOver) : ui(std::make_unique<Ui::AboutBox>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(266, 238);
    const QRect over =
        centreOver
            ? centreOver->frameGeometry()
            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect());
    // Places the box's centre on the area's centre. With no owner and no screen the area is an
    // empty QRect, so the box lands near the origin.
    move(over.center() - rect().center());

    ui->titleLabel->setText(QStringLiteral("Marrowind Rivu Vivo 4.0"));
    ui->copyrightLabel->setText(QStringLiteral("Copyright \u00a9 2004-2026 Marrowind Software.\n"
                                               "All rights reserved. This program is licensed, not sold."));
    ui->addressLabel->setText(QStringLiteral("Marrowind Software\n14 Quarry Lane, Suite 3\nHollin Bay, OR 97000"));
    ui->homePageLink->setText(QStringLiteral("www.marrowind.com"));
    ui->homePageLink->installEventFilter(this);
    connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

AboutBox::~AboutBox() = default;

void AboutBox::openHomePage()
{
    shellOpen(homePage);
}

bool AboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->homePageLink && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        openHomePage();
    // The click is not consumed: the event still passes on to the base handler.
    return QDialog::eventFilter(watched, event);
}
