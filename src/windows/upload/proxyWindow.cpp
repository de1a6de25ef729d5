#include "proxyWindow.h"

#include "dialogs.h"
#include "proxySettings.h"
#include "ui_proxyWindow.h"

#include <QPointer>

namespace {
QPointer<ProxyWindow> theProxyWindow;
} // namespace

ProxyWindow::ProxyWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::ProxyWindow>())
{
    ui->setupUi(this);
    setFixedSize(sizeHint().expandedTo(size()));
    ui->typeCombo->setCurrentIndex(-1);
    connect(ui->okButton, &QPushButton::clicked, this, &ProxyWindow::storeAndClose);
    connect(ui->cancelButton, &QPushButton::clicked, this, &ProxyWindow::cancel);

    proxySettings = ProxyValues();
    if (QString why; !loadProxy(&why))
        dialogs::message(why);
}

ProxyWindow::~ProxyWindow()
{
    // The form goes before the widgets it describes: nothing the widgets do
    // while they are taken down may reach the handlers any more.
    for (QObject *child : findChildren<QObject *>()) {
        child->removeEventFilter(this);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

void ProxyWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->hostEdit->setFocus();
    ui->hostEdit->setText(proxySettings.hostName);
    ui->loginEdit->setText(proxySettings.login);
    ui->passwordEdit->setText(proxySettings.password);
    // A port that is not a number in range shows as 0.
    bool ok = false;
    const int port = proxySettings.port.toInt(&ok);
    ui->portEdit->setValue(ok ? port : 0);
    // Only an exact match of the stored type selects an entry; anything else
    // leaves the selection as it was.
    static const QStringList types{QStringLiteral("Socks4"), QStringLiteral("Socks5"), QStringLiteral("Web Standard"),
                                   QStringLiteral("Relay"), QStringLiteral("Socks4a")};
    const int index = int(types.indexOf(proxySettings.type));
    if (index >= 0)
        ui->typeCombo->setCurrentIndex(index);
}

void ProxyWindow::storeAndClose()
{
    proxySettings.hostName = ui->hostEdit->text();
    proxySettings.login = ui->loginEdit->text();
    proxySettings.password = ui->passwordEdit->text();
    proxySettings.port = QString::number(ui->portEdit->value());
    proxySettings.type = ui->typeCombo->currentIndex() >= 0 ? ui->typeCombo->currentText() : QString();
    if (QString why; !saveProxy(&why))
        dialogs::message(why);
    accept();
}

void ProxyWindow::cancel()
{
    reject();
}

ProxyWindow *proxyWindow(QWidget *owner)
{
    if (!theProxyWindow)
        theProxyWindow = new ProxyWindow(owner);
    return theProxyWindow;
}

void showProxyWindow(QWidget *owner)
{
    ProxyWindow *proxy = proxyWindow(owner);
    if (!proxy->isVisible()) {
        proxy->setWindowModality(Qt::ApplicationModal);
        proxy->show();
    }
    proxy->raise();
    proxy->activateWindow();
}
