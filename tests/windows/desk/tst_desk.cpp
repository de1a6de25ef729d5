// The operator's desk in the program, against the chat's script served on
// loopback by PHP's web server: the program signs in and hands the desk the
// session (never the password), the window's commands work while it has the
// keys, nothing typed while designing reaches it, a new password takes over
// once the site has it, a refused sign-in waits for the operator, strangers'
// failed logins at the same address do not keep the program out (its device
// token), "Sign out" from the menu ends the session and forgets the device,
// and what visitors write reaches the desktop's notifications as plain text.
#include "commands.h"
#include "common/readFile.h"
#include "common/webServer.h"
#include "desk/alertText.h"
#include "deskLink.h"
#include "publish.h"
#include "upload/serverManager.h"
#include "windows/designer/designerFixture.h"
#include "windows/webFixture.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {
// A request to the script as a visitor's light chat sends it; the answer.
QJsonObject post(const QString &script, const QList<std::pair<QString, QString>> &fields)
{
    static QNetworkAccessManager net;
    QUrlQuery q;
    for (const auto &[k, v] : fields)
        q.addQueryItem(k, v);
    QNetworkRequest request{QUrl(script)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = net.post(request, q.toString(QUrl::FullyEncoded).toUtf8());
    // An answer that did not come reads as an empty object, which no caller takes.
    const bool finished = QTest::qWaitFor([&] { return reply->isFinished(); }, 15000);
    const QJsonObject answer = finished ? QJsonDocument::fromJson(reply->readAll()).object() : QJsonObject();
    reply->deleteLater();
    return answer;
}
} // namespace

class TestDesk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signsInWithNothingOnDisk();
    void commandsWhileTheDeskHasTheKeys();
    void keysNeverReachTheDeskOutOfSight();
    void newPasswordOnceTheSiteHasIt();
    void refusedSignInWaitsForTheOperator();
    void strangersDoNotKeepTheProgramOut();
    void signOutFromTheMenu();
    void waitingChatsCounted();
    void awayFromTheTray();
    void transcriptSavedWhereAsked();
    void alertTextsArePlain_data();
    void alertTextsArePlain();

private:
    // Saves the chat into the site folder (its script answering at the site).
    void publishChat();
    // Shows the operator page and waits for the desk's state to satisfy done.
    QVariantMap waitForDesk(const std::function<bool(const QVariantMap &)> &done, int ms = 30000);
    QVariantMap deskState();
    QWebEnginePage *page() { return webtest::engineOf(f.w->operatorBrowser)->page(); }
    // The site's script with the login lines set to pass.
    void siteScriptWithPassword(const QString &pass);
    // Runs PHP code on the site's SQLite database ($db); what it prints.
    QString onSiteDatabase(const QString &code);

    DesignerFixture f;
    QTemporaryDir tmp;
    std::unique_ptr<QTemporaryDir> siteDir;
    std::unique_ptr<WebServer> site;
};

void TestDesk::initTestCase()
{
    QVERIFY(tmp.isValid());
}

void TestDesk::init()
{
    f.start();
    QVERIFY(webtest::useOwnWritableFolders(tmp.path()));
    siteDir = std::make_unique<QTemporaryDir>();
    site = std::make_unique<WebServer>(siteDir->path());
    QVERIFY(site->ready);
    publishChat();
}

void TestDesk::cleanup()
{
    f.stop();
    site.reset();
    siteDir.reset();
}

void TestDesk::publishChat()
{
    f.movie()->setScriptUrl(site->address(QStringLiteral("desk.php")));
    f.movie()->setFolder(withFolderSeparator(siteDir->path()));
    f.movie()->setBaseName(QStringLiteral("desk"));
    saveChat(*f.movie());
}

QVariantMap TestDesk::deskState()
{
    if (!f.w->operatorBrowser || !webtest::engineOf(f.w->operatorBrowser))
        return {};
    return webtest::js(page(), QStringLiteral("window.RivuDesk ? RivuDesk.state() : null")).toMap();
}

QVariantMap TestDesk::waitForDesk(const std::function<bool(const QVariantMap &)> &done, int ms)
{
    QVariantMap state;
    // The callers check the state returned, which says how far the desk got.
    (void)QTest::qWaitFor(
        [&] {
            state = deskState();
            return !state.isEmpty() && done(state);
        },
        ms);
    return state;
}

void TestDesk::signsInWithNothingOnDisk()
{
    f.w->showOperatorPage();
    const QVariantMap state = waitForDesk([](const QVariantMap &s) { return s.value("signedIn").toBool(); });
    QVERIFY2(state.value("signedIn").toBool(), qPrintable(state.value("stateLine").toString()));
    QCOMPARE(state.value("script").toString(), site->address(QStringLiteral("desk.php")));
    // The page on disk holds neither the login nor the script's address.
    const QString onDisk = QString::fromUtf8(readFile(swfDir + QStringLiteral("admin.html")));
    QVERIFY(onDisk.contains(QLatin1String("rivudesk.js")));
    QVERIFY(!onDisk.contains(f.movie()->operatorPassword));
    QVERIFY(!onDisk.contains(QLatin1String("desk.php")));
    // The page is handed the session's key the program signed in, never the password.
    const QString handed = webtest::js(page(), QStringLiteral("JSON.stringify(window.rivuDeskHost)")).toString();
    QVERIFY2(handed.contains(DeskLink::program().key()) && !DeskLink::program().key().isEmpty() &&
                 !handed.contains(f.movie()->operatorPassword),
             qPrintable(handed));
    // No player in the desk's page.
    QCOMPARE(webtest::js(page(), QStringLiteral("typeof window.RufflePlayer === 'object' && "
                                                "!!window.RufflePlayer.newest"))
                 .toBool(),
             false);
    QCOMPARE(
        webtest::js(page(), QStringLiteral("document.querySelectorAll('ruffle-object, ruffle-embed, object').length"))
            .toInt(),
        0);
}

void TestDesk::commandsWhileTheDeskHasTheKeys()
{
    f.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
    f.w->showOperatorPage();
    QVERIFY(waitForDesk([](const QVariantMap &s) { return s.value("signedIn").toBool(); }).value("signedIn").toBool());
    QWidget *engine = f.w->operatorBrowser->engineView();
    QWidget *keys = engine->focusProxy() ? engine->focusProxy() : engine;
    keys->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return f.w->operatorBrowser->isAncestorOf(QApplication::focusWidget()); }, 5000));
    // Ctrl+U in the desk, through the window system as a typed key comes: the
    // upload's server manager comes.
    QVERIFY(!existingServerManager() || !existingServerManager()->isVisible());
    QTest::keyClick(f.w->windowHandle(), Qt::Key_U, Qt::ControlModifier);
    QVERIFY(QTest::qWaitFor([] { return existingServerManager() && existingServerManager()->isVisible(); }, 5000));
    existingServerManager()->hide();
}

void TestDesk::keysNeverReachTheDeskOutOfSight()
{
    f.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
    f.w->showOperatorPage();
    QVERIFY(waitForDesk([](const QVariantMap &s) { return s.value("signedIn").toBool(); }).value("signedIn").toBool());
    // A visitor waits; the operator picks the chat and starts an answer.
    const QString script = site->address(QStringLiteral("desk.php"));
    const QJsonObject chat = post(script, {{"a", "open"}, {"name", "Ann"}});
    const QString conv = QString::number(chat.value("conv").toInt());
    post(script, {{"a", "send"}, {"conv", conv}, {"token", chat.value("token").toString()}, {"text", "Hello?"}});
    QVERIFY(waitForDesk([](const QVariantMap &s) { return !s.value("list").toList().isEmpty(); }).contains("list"));
    QWidget *engine = f.w->operatorBrowser->engineView();
    QWidget *keys = engine->focusProxy() ? engine->focusProxy() : engine;
    keys->setFocus();
    webtest::js(page(), QStringLiteral("document.querySelector('button.rd-row[data-conv=\"%1\"]').click()").arg(conv));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return webtest::js(page(), QStringLiteral("var t = document.querySelector('textarea'); t.focus();"
                                                      "document.activeElement === t"))
                .toBool();
        },
        10000));
    // Typed into the desk while it is in sight, a key arrives.
    QTest::keyClicks(keys, QStringLiteral("ok"));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return webtest::js(page(), QStringLiteral("document.querySelector('textarea').value")).toString() == "ok";
        },
        5000));
    webtest::js(page(), QStringLiteral("document.querySelector('textarea').value = ''"));
    // Then "Edit Chat", and keys typed there: undo, undo, redo and a word.
    f.w->ui->editingViewAction->trigger();
    QVERIFY(!f.w->operatorBrowser->isAncestorOf(QApplication::focusWidget()));
    QWidget *typedInto = QApplication::focusWidget() ? QApplication::focusWidget() : f.w.get();
    QTest::keyClick(typedInto, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(typedInto, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(typedInto, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClicks(typedInto, QStringLiteral("hidden-typing"));
    // Sent to the desk's own widget, a key still does not arrive: out of sight it takes none.
    QTest::keyClicks(keys, QStringLiteral("xyz"));
    // Back in sight, one more key: keys reach the page in the order they were
    // typed, so once it is there, any of the keys before it would be too. The
    // desk takes the keyboard as its view shows: nothing needs clicking first.
    f.w->ui->operatorViewAction->trigger();
    QVERIFY(f.w->operatorBrowser->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return webtest::js(page(), QStringLiteral("var t = document.querySelector('textarea'); t.focus();"
                                                      "document.activeElement === t"))
                .toBool();
        },
        10000));
    QTest::keyClicks(keys, QStringLiteral("Q"));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return !webtest::js(page(), QStringLiteral("document.querySelector('textarea').value"))
                        .toString()
                        .isEmpty();
        },
        5000));
    QCOMPARE(webtest::js(page(), QStringLiteral("document.querySelector('textarea').value")).toString(),
             QStringLiteral("Q"));
    const QJsonObject read = post(script, {{"a", "poll"}, {"conv", conv}, {"token", chat.value("token").toString()}});
    QCOMPARE(read.value("messages").toArray().size(), 1); // only the visitor's own
}

void TestDesk::siteScriptWithPassword(const QString &pass)
{
    const QString file = siteDir->filePath(QStringLiteral("desk.php"));
    QString text = QString::fromUtf8(readFile(file));
    text.replace(QRegularExpression(QStringLiteral("(\\$THE_ADMIN_PASS\\s+=\\s+')[^']*'")),
                 QStringLiteral("\\1%1'").arg(pass));
    QFile out(file + QStringLiteral(".new"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::rename(file + QStringLiteral(".new"), file));
}

QString TestDesk::onSiteDatabase(const QString &code)
{
    QProcess php;
    php.start(QStringLiteral("php"), {QStringLiteral("-r"),
                                      QStringLiteral("$f = glob($argv[1] . '/rivuvivo_data/desk_*.sqlite');"
                                                     "$db = new PDO('sqlite:' . $f[0]); ") +
                                          code,
                                      siteDir->path()});
    php.waitForFinished(30000);
    return QString::fromUtf8(php.readAllStandardOutput()).trimmed();
}

// A new password saved in Settings but not yet on the site: the desk goes on
// with its session. Once the script with the new password reaches the site,
// the session ends there and the program signs in with the new one by itself.
void TestDesk::newPasswordOnceTheSiteHasIt()
{
    f.w->showOperatorPage();
    QVERIFY(waitForDesk([](const QVariantMap &s) { return s.value("signedIn").toBool(); }).value("signedIn").toBool());
    const QString firstKey = DeskLink::program().key();
    QTemporaryDir local;
    f.movie()->setOperatorPassword(QStringLiteral("NotYetUploaded12"));
    f.movie()->setFolder(withFolderSeparator(local.path()));
    QSignalSpy loads(f.w->operatorBrowser, &WebView::loadStarted);
    saveChat(*f.movie());
    const QString script = site->address(QStringLiteral("desk.php"));
    const QJsonObject chat = post(script, {{"a", "open"}, {"name", "Ann"}});
    post(script, {{"a", "send"},
                  {"conv", QString::number(chat.value("conv").toInt())},
                  {"token", chat.value("token").toString()},
                  {"text", "Still there?"}});
    QVERIFY(waitForDesk([](const QVariantMap &s) { return !s.value("list").toList().isEmpty(); }).contains("list"));
    QCOMPARE(DeskLink::program().key(), firstKey);
    // The new script reaches the site.
    QVERIFY(QFile::remove(siteDir->filePath(QStringLiteral("desk.php"))));
    QVERIFY(QFile::copy(local.filePath(QStringLiteral("desk.php")), siteDir->filePath(QStringLiteral("desk.php"))));
    QVERIFY(QTest::qWaitFor(
        [&] { return !DeskLink::program().key().isEmpty() && DeskLink::program().key() != firstKey; }, 30000));
    const QVariantMap state = waitForDesk([](const QVariantMap &s) { return s.value("signedIn").toBool(); }, 20000);
    QVERIFY2(state.value("signedIn").toBool(), qPrintable(state.value("stateLine").toString()));
    QCOMPARE(post(script, {{"a", "list"}, {"key", firstKey}}).value("error").toString(), QStringLiteral("nologin"));
    QCOMPARE(loads.count(), 0);
}

// The script on the site has another password: the desk says the sign-in
// was refused and how many tries are left, and nothing is tried again by
// itself; once the right script is there, "Sign in again" signs in.
void TestDesk::refusedSignInWaitsForTheOperator()
{
    siteScriptWithPassword(QStringLiteral("SomethingElse1234"));
    f.w->showOperatorPage();
    QVariantMap state = waitForDesk([](const QVariantMap &s) {
        return s.value("stateLine").toString().contains(QLatin1String("Wrong user name or password."));
    });
    QVERIFY2(state.value("stateLine").toString().contains(QLatin1String("4 tries left before a five-minute pause")),
             qPrintable(state.value("stateLine").toString()));
    QVERIFY(!state.value("signedIn").toBool());
    QVERIFY(!DeskLink::program().busy());
    QCOMPARE(onSiteDatabase(QStringLiteral("echo $db->query(\"SELECT count FROM failures WHERE addr = '127.0.0.1'\")"
                                           "->fetchColumn();")),
             QStringLiteral("1"));
    siteScriptWithPassword(f.movie()->operatorPassword);
    webtest::js(page(), QStringLiteral("Array.from(document.querySelectorAll('button'))"
                                       ".find(b => b.textContent === 'Sign in again').click()"));
    state = waitForDesk([](const QVariantMap &s) { return s.value("signedIn").toBool(); }, 20000);
    QVERIFY2(state.value("signedIn").toBool(), qPrintable(state.value("stateLine").toString()));
}

// Others at the program's address (an office behind one address) fail five
// times: a browser new there waits, but when the desk's session ends the
// program signs in again at once with the device token it kept.
void TestDesk::strangersDoNotKeepTheProgramOut()
{
    f.w->showOperatorPage();
    QVERIFY(waitForDesk([](const QVariantMap &s) { return s.value("signedIn").toBool(); }).value("signedIn").toBool());
    const QString script = site->address(QStringLiteral("desk.php"));
    QVERIFY(!DeskLink::deviceToken(script).isEmpty());
    for (int i = 0; i < 5; ++i)
        post(script, {{"a", "login"}, {"user", f.movie()->operatorUser}, {"pass", QStringLiteral("guess%1").arg(i)}});
    QCOMPARE(post(script, {{"a", "login"}, {"user", f.movie()->operatorUser}, {"pass", f.movie()->operatorPassword}})
                 .value("error")
                 .toString(),
             QStringLiteral("throttled"));
    const QString before = DeskLink::program().key();
    onSiteDatabase(QStringLiteral("$db->exec('DELETE FROM sessions');")); // as when it is an hour old
    QVERIFY(QTest::qWaitFor([&] { return !DeskLink::program().key().isEmpty() && DeskLink::program().key() != before; },
                            30000));
    const QVariantMap state = waitForDesk([](const QVariantMap &s) { return s.value("signedIn").toBool(); }, 20000);
    QVERIFY2(state.value("signedIn").toBool(), qPrintable(state.value("stateLine").toString()));
}

// "Sign out" in the tray menu and the File menu: the session ends at the
// script, the device token is forgotten, the desk says so; its "Sign in
// again" signs in anew.
void TestDesk::signOutFromTheMenu()
{
    QAction *out = f.w->findChild<QAction *>(QStringLiteral("signOutAction"));
    QVERIFY(out && !out->isEnabled());
    QVERIFY(f.w->ui->menuFile->actions().contains(out) && f.w->trayMenu->actions().contains(out));
    f.w->showOperatorPage();
    QVERIFY(waitForDesk([](const QVariantMap &s) { return s.value("signedIn").toBool(); }).value("signedIn").toBool());
    const QString script = site->address(QStringLiteral("desk.php"));
    const QString key = DeskLink::program().key();
    const QString device = DeskLink::deviceToken(script);
    QVERIFY(out->isEnabled() && !device.isEmpty());
    out->trigger();
    const QVariantMap state = waitForDesk([](const QVariantMap &s) {
        return !s.value("signedIn").toBool() && s.value("stateLine").toString().contains(QLatin1String("Signed out"));
    });
    QVERIFY2(state.value("stateLine").toString().contains(QLatin1String("Signed out")),
             qPrintable(state.value("stateLine").toString()));
    QVERIFY(!out->isEnabled() && DeskLink::deviceToken(script).isEmpty());
    QVERIFY(QTest::qWaitFor(
        [&] {
            return post(script, {{"a", "list"}, {"key", key}}).value("error") == "nologin";
        },
        10000));
    // A save (same login) does not sign in behind the operator's back.
    saveChat(*f.movie());
    QVERIFY(!DeskLink::program().busy() && !DeskLink::program().isSignedIn());
    webtest::js(page(), QStringLiteral("Array.from(document.querySelectorAll('button'))"
                                       ".find(b => b.textContent === 'Sign in again').click()"));
    QVERIFY(waitForDesk([](const QVariantMap &s) { return s.value("signedIn").toBool(); }, 20000)
                .value("signedIn")
                .toBool());
    QVERIFY(!DeskLink::deviceToken(script).isEmpty() && DeskLink::deviceToken(script) != device);
}

void TestDesk::waitingChatsCounted()
{
    f.w->showOperatorPage();
    QVERIFY(waitForDesk([](const QVariantMap &s) { return s.value("signedIn").toBool(); }).value("signedIn").toBool());
    const QString script = site->address(QStringLiteral("desk.php"));
    const QJsonObject chat = post(script, {{"a", "open"}, {"name", "Ann"}});
    QVERIFY2(chat.value("ok").toBool(), QJsonDocument(chat).toJson().constData());
    const QString conv = QString::number(chat.value("conv").toInt());
    post(script, {{"a", "send"}, {"conv", conv}, {"token", chat.value("token").toString()}, {"text", "Hello?"}});
    QVERIFY(QTest::qWaitFor([&] { return f.w->chatsWaiting() == 1; }, 15000));
    // Without a tray, the window says how many wait.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        QCOMPARE(f.w->ui->operatorViewAction->text(), QStringLiteral("RivuVivo with Users (1)"));
        QVERIFY(f.w->windowTitle().contains(QLatin1String("1 waiting")));
    }
    // Answered (from another desk of the site): nobody waits, the button reads as ever.
    const QJsonObject login =
        post(script, {{"a", "login"}, {"user", f.movie()->operatorUser}, {"pass", f.movie()->operatorPassword}});
    QVERIFY2(login.value("ok").toBool(), QJsonDocument(login).toJson().constData());
    post(script, {{"a", "answer"}, {"key", login.value("key").toString()}, {"conv", conv}, {"text", "Yes?"}});
    QVERIFY(QTest::qWaitFor([&] { return f.w->chatsWaiting() == 0; }, 15000));
    QCOMPARE(f.w->ui->operatorViewAction->text(), QStringLiteral("RivuVivo with Users"));
    QVERIFY(!f.w->windowTitle().contains(QLatin1String("waiting")));
}

// Away from the tray menu: the desk says so, and visitors see nobody online;
// Online again brings the operator back.
void TestDesk::awayFromTheTray()
{
    f.w->showOperatorPage();
    QVERIFY(waitForDesk([](const QVariantMap &s) { return s.value("signedIn").toBool(); }).value("signedIn").toBool());
    const QString script = site->address(QStringLiteral("desk.php"));
    QVERIFY(QTest::qWaitFor([&] { return post(script, {{"a", "status"}}).value("online").toBool(); }, 10000));
    QAction *away = f.w->findChild<QAction *>(QStringLiteral("operatorAway"));
    QAction *online = f.w->findChild<QAction *>(QStringLiteral("operatorOnline"));
    QVERIFY(away && online);
    away->trigger();
    QVERIFY(waitForDesk([](const QVariantMap &s) {
                return s.value("status") == QLatin1String("away");
            }).value("status") == QLatin1String("away"));
    QVERIFY(QTest::qWaitFor([&] { return !post(script, {{"a", "status"}}).value("online").toBool(); }, 10000));
    QVERIFY(away->isChecked());
    online->trigger();
    QVERIFY(QTest::qWaitFor([&] { return post(script, {{"a", "status"}}).value("online").toBool(); }, 10000));
    QVERIFY(online->isChecked() && !away->isChecked());
}

// A transcript the desk saves: the program's Save dialog, with a plain file
// name offered, and the text written where the user said.
void TestDesk::transcriptSavedWhereAsked()
{
    f.w->showOperatorPage();
    QVERIFY(waitForDesk([](const QVariantMap &s) { return s.contains("signedIn"); }).contains("signedIn"));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("kept.txt"));
    f.script->path(target);
    const size_t asked = f.script->seen.size();
    webtest::js(page(), QStringLiteral("rivuSaveText('../../chat 12.txt', 'Visitor: hi\\nYou (operator): hello\\n')"));
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(target); }, 10000));
    QCOMPARE(f.script->seen.size(), asked + 1);
    QCOMPARE(f.script->seen.back().kind, dialogs::Kind::SaveFile);
    QCOMPARE(f.script->seen.back().fileName, QStringLiteral("chat 12.txt"));
    QCOMPARE(readFile(target), QByteArray("Visitor: hi\nYou (operator): hello\n"));
    // The desk tells the operator where it went; a Save dialog cancelled
    // saves nothing and says so.
    const auto told = [&](const QString &text) {
        return QTest::qWaitFor([&] { return deskState().value("announcements").toStringList().contains(text); }, 10000);
    };
    QVERIFY(told(QStringLiteral("Saved %1.").arg(QDir::toNativeSeparators(target))));
    f.script->path(QString()); // the user cancels the Save dialog
    webtest::js(page(), QStringLiteral("rivuSaveText('chat 13.txt', 'Visitor: bye\\n')"));
    QVERIFY(told(QStringLiteral("chat 13.txt was not saved.")));
    QVERIFY(!QFile::exists(out.filePath(QStringLiteral("chat 13.txt"))));
}

void TestDesk::alertTextsArePlain_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::newRow("markup") << "<b>Ann</b>"
                            << "<a href=\"http://x.example/\">refund</a> & more"
                            << "Message from &lt;b&gt;Ann&lt;/b&gt;"
                            << "&lt;a href=&quot;http://x.example/&quot;&gt;refund&lt;/a&gt; &amp; more";
    QTest::newRow("direction override") << QString::fromUtf8("Bob\u202e") << QString::fromUtf8("invoice\u202Efdp.exe")
                                        << "Message from Bob"
                                        << "invoicefdp.exe";
    QTest::newRow("line breaks and length") << "Cy"
                                            << "a\nb\tc" + QString(300, 'x') << "Message from Cy"
                                            << "a b c" + QString(195, 'x') + QChar(0x2026);
}

void TestDesk::alertTextsArePlain()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, body);
    f.w->showOperatorPage();
    QVERIFY(waitForDesk([](const QVariantMap &s) { return s.contains("signedIn"); }).contains("signedIn"));
    f.w->ui->editingViewAction->trigger();
    QSignalSpy alerted(f.w.get(), &MainWindow::operatorAlerted);
    // What the desk calls on its host page when a visitor writes.
    webtest::js(
        page(),
        QStringLiteral("rivuConsoleEvent('message', %1, %2)")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact)).mid(1).chopped(1),
                 QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
    QVERIFY(alerted.count() > 0 || alerted.wait(5000));
    QCOMPARE(alerted.first().at(0).toString(), title);
    QCOMPARE(alerted.first().at(1).toString(), body);
    QCOMPARE(plainAlertText(text), body);
}

RIVU_WEB_TEST_MAIN(TestDesk)
#include "tst_desk.moc"
