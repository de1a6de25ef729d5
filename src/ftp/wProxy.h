#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TwindowProxy;
}

// The proxy the uploads go through, held for the whole run and kept in the
// user's settings store (Software\Marrowind Software\Internet\Proxy).
struct ProxyValues
{
    QString hostName;
    QString login;
    QString password; // plain in memory, enciphered in the store
    QString port;     // decimal text
    QString type;     // "Socks4", "Socks5", "Web Standard", "Relay", "Socks4a" or empty
};

extern ProxyValues ProxySettings;
extern const QString proxyKeyPath;

// Read and write ProxySettings. On failure they show "Error 4: Could not open
// the proxy data." or "Error 2: Could not save the proxy data." and return false.
bool loadProxy();
bool saveProxy();
// Reads the store the first time it is asked in a run; the uploads call it so
// that a proxy saved in an earlier run is used without opening this window.
void loadProxyOnce();

// "Proxy Server": edits ProxySettings. Created on first use, it then lives
// for the whole run; "Ok" stores the fields, "Cancel" leaves the settings as
// they were and the next showing fills the fields from them again.
class TwindowProxy : public QDialog
{
    Q_OBJECT
public:
    explicit TwindowProxy(QWidget *parent = nullptr);
    ~TwindowProxy() override;

    std::unique_ptr<Ui::TwindowProxy> ui;

    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
};

// The one proxy window of the run, made on first use (owned by the server
// manager, which lives as long).
TwindowProxy *proxyWindow();
// Shows it over the window that asked, which stays blocked until it closes:
// the wizard that asks is itself modal, so only a modal proxy window can be used.
void showProxyWindow();
