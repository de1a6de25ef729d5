#include "wProxy.h"

#include "dialogs.h"
#include "proxySettings.h"
#include "ui_wProxy.h"

#include <QPointer>

namespace {
QPointer<TwindowProxy> theProxyWindow;
} // namespace

TwindowProxy::TwindowProxy(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TwindowProxy>())
{
    ui->setupUi(this);
    setFixedSize(sizeHint().expandedTo(size()));
    ui->ComboBox1->setCurrentIndex(-1);
    connect(ui->Button1, &QPushButton::clicked, this, &TwindowProxy::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TwindowProxy::Button2Click);

    ProxySettings = ProxyValues();
    if (QString why; !loadProxy(&why))
        dialogs::message(why);
}

TwindowProxy::~TwindowProxy()
{
    // The form goes before the widgets it describes: nothing the widgets do
    // while they are taken down may reach the handlers any more.
    for (QObject *child : findChildren<QObject *>()) {
        child->removeEventFilter(this);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

void TwindowProxy::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->Edit1->setFocus();
    ui->Edit1->setText(ProxySettings.hostName);
    ui->Edit2->setText(ProxySettings.login);
    ui->Edit3->setText(ProxySettings.password);
    // A port that is not a number in range shows as 0.
    bool ok = false;
    const int port = ProxySettings.port.toInt(&ok);
    ui->SpinEdit1->setValue(ok ? port : 0);
    // Only an exact match of the stored type selects an entry; anything else
    // leaves the selection as it was.
    static const QStringList types{QStringLiteral("Socks4"), QStringLiteral("Socks5"), QStringLiteral("Web Standard"),
                                   QStringLiteral("Relay"), QStringLiteral("Socks4a")};
    const int index = int(types.indexOf(ProxySettings.type));
    if (index >= 0)
        ui->ComboBox1->setCurrentIndex(index);
}

void TwindowProxy::Button1Click()
{
    ProxySettings.hostName = ui->Edit1->text();
    ProxySettings.login = ui->Edit2->text();
    ProxySettings.password = ui->Edit3->text();
    ProxySettings.port = QString::number(ui->SpinEdit1->value());
    ProxySettings.type = ui->ComboBox1->currentIndex() >= 0 ? ui->ComboBox1->currentText() : QString();
    if (QString why; !saveProxy(&why))
        dialogs::message(why);
    accept();
}

void TwindowProxy::Button2Click()
{
    reject();
}

TwindowProxy *proxyWindow(QWidget *owner)
{
    if (!theProxyWindow)
        theProxyWindow = new TwindowProxy(owner);
    return theProxyWindow;
}

void showProxyWindow(QWidget *owner)
{
    TwindowProxy *proxy = proxyWindow(owner);
    if (!proxy->isVisible()) {
        proxy->setWindowModality(Qt::ApplicationModal);
        proxy->show();
    }
    proxy->raise();
    proxy->activateWindow();
}
