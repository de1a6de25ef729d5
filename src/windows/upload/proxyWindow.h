#pragma once

#include <QDialog>
#include <QString>

#include "proxySettings.h"

#include <memory>

namespace Ui {
class ProxyWindow;
}

// "Proxy Server": edits proxySettings. Created on first use, it then lives
// for the whole run; "Ok" stores the fields, "Cancel" leaves the settings as
// they were and the next showing fills the fields from them again.
class ProxyWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ProxyWindow(QWidget *parent = nullptr);
    ~ProxyWindow() override;

    std::unique_ptr<Ui::ProxyWindow> ui;

    void storeAndClose();
    void cancel();

protected:
    void showEvent(QShowEvent *event) override;
};

// The one proxy window of the run, made on first use (owned by the given
// window: the server manager, which lives as long).
ProxyWindow *proxyWindow(QWidget *owner = nullptr);
// Shows it over the window that asked, which stays blocked until it closes:
// the wizard that asks is itself modal, so only a modal proxy window can be used.
void showProxyWindow(QWidget *owner = nullptr);
