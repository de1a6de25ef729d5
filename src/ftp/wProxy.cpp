/*
 * Holds the proxy settings in the global ProxySettings, reads and writes them under one settings
 * key, and provides the dialog that edits them. The dialog is created once through proxyWindow,
 * and its constructor reloads ProxySettings from the store. Each showing copies ProxySettings into
 * the fields, and Ok copies the fields back and saves them. The proxy password goes through
 * encryptText and decryptText like profile passwords.
 */
#include "wProxy.h"

#include "dialogs.h"
#include "serverProfiles.h"
#include "settingsKey.h"
#include "ui_wProxy.h"
#include "wServers.h"

#include <QPointer>

ProxyValues ProxySettings;
const QString proxyKeyPath = QStringLiteral("Software\\Marrowind Software\\Internet\\Proxy");

namespace {
bool proxyLoaded = false;
QPointer<TwindowProxy> theProxyWindow;

const QString hostValue = QStringLiteral("proxyhostname");
const QString loginValue = QStringLiteral("proxylogin");
const QString passwordValue = QStringLiteral("proxypassword");
const QString portValue = QStringLiteral("proxyport");
const QString typeValue = QStringLiteral("proxytype");

bool storeUsable(QSettings &settings)
{
    return settings.status() == QSettings::NoError;
}
} // namespace

bool loadProxy()
{
    // This is set before the store is opened, so loadProxyOnce does not try again after a failed
    // read either.
    proxyLoaded = true;
    auto settings = openUserSettings();
    if (!storeUsable(*settings)) {
        dialogs::message(QStringLiteral("Error 4: Could not open the proxy data."));
        return false;
    }
    const SettingsKey key(*settings, proxyKeyPath);
    // After a failure above, ProxySettings keeps its previous values; here each missing value
    // reads as empty text.
    ProxySettings.hostName = key.value(hostValue);
    ProxySettings.login = key.value(loginValue);
    ProxySettings.password = decryptText(key.value(passwordValue));
    ProxySettings.port = key.value(portValue);
    ProxySettings.type = key.value(typeValue);
    return true;
}

bool saveProxy()
{
    auto settings = openUserSettings();
    if (!settings->isWritable() || !storeUsable(*settings)) {
        dialogs::message(QStringLiteral("Error 2: Could not save the proxy data."));
        return false;
    }
    SettingsKey key(*settings, proxyKeyPath);
    key.setValue(hostValue, ProxySettings.hostName);
    key.setValue(loginValue, ProxySettings.login);
    key.setValue(typeValue, ProxySettings.type);
    key.setValue(portValue, ProxySettings.port);
    key.setValue(passwordValue, encryptText(ProxySettings.password));
    settings->sync();
    if (!storeUsable(*settings)) {
        dialogs::message(QStringLiteral("Error 2: Could not save the proxy data."));
        return false;
    }
    return true;
}

void loadProxyOnce()
{
    if (!proxyLoaded)
        loadProxy();
}

TwindowProxy::TwindowProxy(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TwindowProxy>())
{
    ui->setupUi(this);
    setFixedSize(sizeHint().expandedTo(size()));
    // No type is selected until showEvent finds a stored type that matches.
    ui->ComboBox1->setCurrentIndex(-1);
    connect(ui->Button1, &QPushButton::clicked, this, &TwindowProxy::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TwindowProxy::Button2Click);

    // Reset first so that, if loadProxy fails, the fields show empty values rather than whatever
    // was held in memory.
    ProxySettings = ProxyValues();
    loadProxy();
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
    // The list's order is taken as the combo box's entry order, since the found position is used
    // as its index.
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
    // With no entry selected, the type is stored as empty text rather than the combo box's text.
    ProxySettings.type = ui->ComboBox1->currentIndex() >= 0 ? ui->ComboBox1->currentText() : QString();
    // The dialog closes even when saving fails: saveProxy has shown its message, and ProxySettings
    // keeps the new values for this run.
    saveProxy();
    accept();
}

void TwindowProxy::Button2Click()
{
    reject();
}

TwindowProxy *proxyWindow()
{
    // The QPointer goes null if the window is deleted, and a new one is made on the next call.
    if (!theProxyWindow)
        theProxyWindow = new TwindowProxy(serversWindow());
    return theProxyWindow;
}

void showProxyWindow()
{
    TwindowProxy *proxy = proxyWindow();
    if (!proxy->isVisible()) {
        // Modality is set only while the window is hidden, since Qt applies it when the window is
        // shown.
        proxy->setWindowModality(Qt::ApplicationModal);
        proxy->show();
    }
    proxy->raise();
    proxy->activateWindow();
}
