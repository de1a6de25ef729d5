// The main window's desk signed in: the program signs in to the open chat's
// script itself (publish/deskLink.h) and hands the desk's page the session's
// key, never the password; the desk asks for a new sign-in when the script
// ends the session; "Sign out" (tray menu, File menu) ends it and forgets the
// program as a device of the script.
#include "designer/mainWindow.h"

#include "chatDesign.h"
#include "deskLink.h"
#include "ui_mainWindow.h"
#include "webView.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>

namespace {
// A value as a JavaScript literal, for code run in the desk's page.
QString jsValue(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}
} // namespace

void MainWindow::createDeskSignIn()
{
    DeskLink &link = DeskLink::program();
    signOutAction = new QAction(QStringLiteral("Sign out"), this);
    signOutAction->setObjectName(QStringLiteral("signOutAction"));
    signOutAction->setToolTip(QStringLiteral("Sign the chat desk out; this computer is forgotten as one that signed in "
                                             "before"));
    signOutAction->setEnabled(false);
    connect(signOutAction, &QAction::triggered, this, &MainWindow::signOutOfDesk);
    // In the tray menu after the operator's status, and in the File menu before Exit.
    trayMenu->insertAction(trayMenu->actions().value(trayMenu->actions().indexOf(flashAlerts) + 1), signOutAction);
    ui->menuFile->insertAction(ui->actionExit, signOutAction);
    ui->menuFile->insertSeparator(ui->actionExit);

    connect(&link, &DeskLink::signedIn, this, [this] {
        signOutAction->setEnabled(true);
        handDeskTheSession();
    });
    connect(&link, &DeskLink::failed, this, [this](const QString &message, bool retrying) {
        signOutAction->setEnabled(false);
        deskFailure = message;
        handDeskTheSession();
        if (operatorBrowser)
            operatorBrowser->runScript(
                QStringLiteral("window.RivuDesk && RivuDesk.hostFailed(%1, %2);")
                    .arg(jsValue(message), retrying ? QStringLiteral("true") : QStringLiteral("false")));
    });
    connect(&link, &DeskLink::signedOut, this, [this] {
        signOutAction->setEnabled(false);
        handDeskTheSession();
    });
}

void MainWindow::handDeskTheChat(bool signInAgain)
{
    if (!operatorBrowser || !chat)
        return;
    const QString script = scriptAddress(*chat);
    const QStringList login{script, chat->operatorUser, chat->operatorPassword};
    if (signInAgain && login == deskLogin)
        return;
    deskLogin = login;
    DeskLink &link = DeskLink::program();
    if (link.script() == script && (link.isSignedIn() || link.busy() || deskSignedOut)) {
        // A login changed in Settings goes with the next sign-in: the session
        // goes on until the script on the site (published with the new
        // login) ends it, and the desk asks for a new one.
        link.setLogin(script, login.at(1), login.at(2));
    } else {
        deskSignedOut = false;
        deskFailure.clear();
        link.signIn(script, login.at(1), login.at(2));
    }
    handDeskTheSession();
}

void MainWindow::handDeskTheSession()
{
    if (!operatorBrowser || deskLogin.isEmpty())
        return;
    const DeskLink &link = DeskLink::program();
    const QString script = deskLogin.at(0);
    const QString key = link.script() == script ? link.key() : QString();
    QJsonObject host{{QStringLiteral("script"), script}, {QStringLiteral("user"), deskLogin.at(1)}};
    if (!key.isEmpty())
        host.insert(QStringLiteral("key"), key);
    else if (!deskFailure.isEmpty() && !link.busy())
        host.insert(QStringLiteral("failed"), deskFailure);
    else if (deskSignedOut)
        host.insert(QStringLiteral("signedOut"), true);
    const QString values = QString::fromUtf8(QJsonDocument(host).toJson(QJsonDocument::Compact));
    // The session rides on the desk page's requests too; the key is handed
    // to the page each time it opens, never written to a file.
    operatorBrowser->setSession(script, key);
    operatorBrowser->setPageScript(QStringLiteral("rivu-desk-host"),
                                   QStringLiteral("window.rivuDeskHost = %1;").arg(values));
    if (!key.isEmpty())
        operatorBrowser->runScript(QStringLiteral("window.RivuDesk && RivuDesk.start(%1);").arg(values));
    else if (deskSignedOut)
        operatorBrowser->runScript(QStringLiteral("window.RivuDesk && RivuDesk.signOut();"));
}

void MainWindow::signInToDeskAgain()
{
    if (deskLogin.isEmpty())
        return;
    DeskLink &link = DeskLink::program();
    deskSignedOut = false;
    deskFailure.clear();
    if (link.script() != deskLogin.at(0) || !link.busy() || link.retrying())
        link.signIn(deskLogin.at(0), deskLogin.at(1), deskLogin.at(2));
}

void MainWindow::signOutOfDesk()
{
    deskSignedOut = true;
    deskFailure.clear();
    DeskLink::program().signOut();
}

void MainWindow::deskSignedOutItself()
{
    // The desk's own "Sign out" told the script; the program forgets its side.
    deskSignedOut = true;
    deskFailure.clear();
    DeskLink::program().forgetSession();
}
