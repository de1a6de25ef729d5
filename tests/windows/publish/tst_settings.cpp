// The settings window: its fields, the login values the server script cannot
// carry, and changes that mark the chat and reach its files with the save.
#include "windows/designer/designerFixture.h"
#include "common/readFile.h"
#include "commands.h"
#include "windows/webFixture.h"
#include "embed.h"
#include "lightChat.h"
#include "publish.h"
#include "publish/wSettings.h"
#include "ui_wSettings.h"

#include <QMenu>

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid() && home.isValid());
        // The settings store (the light chat's switch) is this test's own.
        qputenv("HOME", home.path().toLocal8Bit());
    }
    void init();
    void cleanup() { f.stop(); }

    void actionAndFields();
    void refusals_data();
    void refusals();
    void acceptedChangesReachTheFiles();
    void addressRules_data();
    void addressRules();
    void lightChatSwitch();
    void cancelChangesNothing();
    void noChatNoWindow();

private:
    TwSettings *open();
    DesignerFixture f;
    QTemporaryDir tmp;
    QTemporaryDir home;
};

void TestSettings::init()
{
    f.start();
    QVERIFY(webtest::useOwnWritableFolders(tmp.path()));
    f.movie()->setAdminUser(QStringLiteral("Administrator"));
    f.movie()->setAdminPass(QStringLiteral("s3cret"));
    f.movie()->setChatPath(QStringLiteral("http://site.example/chat/c.html"));
    f.movie()->setPhpPath(QStringLiteral("http://site.example/chat/c.php"));
    f.movie()->modified = false;
}

TwSettings *TestSettings::open()
{
    QTest::keyClick(f.w.get(), Qt::Key_G, Qt::ControlModifier);
    return f.w->findChild<TwSettings *>();
}

void TestSettings::actionAndFields()
{
    QAction *a = f.w->ui->ActionDoruZezoSettings;
    QCOMPARE(a->text(), QStringLiteral("Settin&gs"));
    QCOMPARE(a->toolTip(), QStringLiteral("Show the Advanced Settings"));
    QCOMPARE(a->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    QVERIFY(f.w->ui->File1->actions().contains(a));
    TwSettings *s = open();
    QVERIFY(s);
    QVERIFY(s->isVisible());
    QVERIFY(s->isModal());
    QCOMPARE(s->ui->userEdit->text(), QStringLiteral("Administrator"));
    QCOMPARE(s->ui->passEdit->text(), QStringLiteral("s3cret"));
    QCOMPARE(s->ui->chatPathEdit->text(), QStringLiteral("http://site.example/chat/c.html"));
    QCOMPARE(s->ui->phpPathEdit->text(), QStringLiteral("http://site.example/chat/c.php"));
    // One window at a time.
    a->trigger();
    QCOMPARE(f.w->findChildren<TwSettings *>().size(), 1);
}

void TestSettings::refusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("message");
    QTest::newRow("quote in password") << "Administrator" << "it's" << "single quote";
    QTest::newRow("backslash at the end") << "Administrator" << "abc\\" << "backslash";
    QTest::newRow("empty password") << "Administrator" << "" << "Please enter the password.";
    QTest::newRow("quote in user name") << "O'Neil" << "fine" << "The user name cannot contain a single quote";
    QTest::newRow("empty user name") << "" << "fine" << "Please enter the user name.";
    QTest::newRow("nine characters") << "Administrator" << "123456789"
                                     << "The password must have at least 10 characters";
}

void TestSettings::refusals()
{
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(QString, message);
    TwSettings *s = open();
    QVERIFY(s);
    s->ui->userEdit->setText(user);
    s->ui->passEdit->setText(pass);
    s->ui->phpPathEdit->setText(QStringLiteral("http://elsewhere.example/x.php"));
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(f.script->messages().size(), 1);
    QVERIFY2(f.script->messages().first().contains(message), qPrintable(f.script->messages().first()));
    // Nothing taken, the window stays open for a correction.
    QVERIFY(s->isVisible());
    QCOMPARE(f.movie()->adminUser, QStringLiteral("Administrator"));
    QCOMPARE(f.movie()->adminPass, QStringLiteral("s3cret"));
    QCOMPARE(f.movie()->phpPath, QStringLiteral("http://site.example/chat/c.php"));
    QVERIFY(!f.movie()->modified);
}

void TestSettings::acceptedChangesReachTheFiles()
{
    TwSettings *s = open();
    QVERIFY(s);
    s->ui->userEdit->setText(QStringLiteral("Ann"));
    s->ui->passEdit->setText(QStringLiteral("new\\pass \"x\" & y"));
    s->ui->chatPathEdit->setText(QStringLiteral("http://new.example/chat/c.html"));
    s->ui->phpPathEdit->setText(QStringLiteral("http://new.example/chat/c.php"));
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(f.script->messages().isEmpty());
    QTRY_VERIFY(!f.w->findChild<TwSettings *>());
    QVERIFY(f.movie()->modified);
    QCOMPARE(f.movie()->adminUser, QStringLiteral("Ann"));
    QCOMPARE(f.movie()->adminPass, QStringLiteral("new\\pass \"x\" & y"));

    // Not in any file yet; the next save writes them.
    const QString chat = tmp.filePath(QStringLiteral("c.xml"));
    QVERIFY(!QFileInfo::exists(chat));
    f.script->path(chat);
    QVERIFY(saveAs(*f.movie()));
    const QString php = QString::fromUtf8(readFile(tmp.filePath(QStringLiteral("c.php"))));
    QVERIFY(php.contains(QRegularExpression(QStringLiteral("\\$THE_ADMIN_USER\\s*=\\s*'Ann'"))));
    QVERIFY(php.contains(QRegularExpression(QStringLiteral("\\$THE_ADMIN_PASS\\s*=\\s*'new\\\\pass \"x\" & y'"))));
    const QString text = QString::fromUtf8(readFile(chat));
    QVERIFY(text.contains(QLatin1String("phppath=\"http://new.example/chat/c.php\"")));
    QVERIFY(text.contains(QLatin1String("chatpath=\"http://new.example/chat/c.html\"")));
    // The chat read back carries the login from its script.
    f.script->path(chat);
    f.w->ui->actionOpen->trigger();
    QCOMPARE(currentMovie->adminUser, QStringLiteral("Ann"));
    QCOMPARE(currentMovie->adminPass, QStringLiteral("new\\pass \"x\" & y"));
}

void TestSettings::addressRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("without http://") << "127.0.0.1:18091/chat2/c.php" << "http://127.0.0.1:18091/chat2/c.php"
                                     << "so http:// was put in front:\nhttp://127.0.0.1:18091/chat2/c.php";
    QTest::newRow("https, blanks around") << "  HTTPS://secure.example/c.php " << "HTTPS://secure.example/c.php" << "";
    QTest::newRow("another scheme") << "ftp://site.example/c.php" << ""
                                    << "The address \"ftp://site.example/c.php\" cannot be used: it must begin "
                                       "with http:// or https://.";
    QTest::newRow("no host") << "http://" << "" << "\"http://\" is not a web address.";
    QTest::newRow("a blank inside") << "site.example/my chat/c.php" << "" << "is not a web address.";
}

// Only addresses a browser and the program can reach are taken.
void TestSettings::addressRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    TwSettings *s = open();
    QVERIFY(s);
    s->ui->passEdit->setText(QStringLiteral("a-long-password"));
    s->ui->phpPathEdit->setText(typed);
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(f.script->messages().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(f.script->messages().first().contains(message), qPrintable(f.script->messages().first()));
    if (stored.isEmpty()) {
        // Refused: the window stays for a correction, nothing taken.
        QVERIFY(s->isVisible());
        QCOMPARE(f.movie()->phpPath, QStringLiteral("http://site.example/chat/c.php"));
        QCOMPARE(f.movie()->adminPass, QStringLiteral("s3cret"));
        QVERIFY(!f.movie()->modified);
        return;
    }
    QTRY_VERIFY(!f.w->findChild<TwSettings *>());
    QCOMPARE(f.movie()->phpPath, stored);
    QCOMPARE(f.movie()->chatPath, QStringLiteral("http://site.example/chat/c.html"));
}

// Published pages carry the light chat until the user turns it off, for every
// chat; the chat then needs saving, and its page is the plain one.
void TestSettings::lightChatSwitch()
{
    TwSettings *s = open();
    QVERIFY(s);
    QVERIFY(s->ui->lightChatCheck->isChecked());
    s->ui->passEdit->setText(QStringLiteral("a-long-password"));
    s->ui->lightChatCheck->click();
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!f.w->findChild<TwSettings *>());
    QVERIFY(!lightChatPublished());
    QVERIFY(f.movie()->modified);
    const QString folder = tmp.filePath(QStringLiteral("plain"));
    QVERIFY(QDir().mkpath(folder));
    f.script->path(folder + QStringLiteral("/plain.xml"));
    QVERIFY(saveAs(*f.movie()));
    QFile page(folder + QStringLiteral("/plain.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), getHTML(*f.movie(), QStringLiteral("plain.swf")).toUtf8());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/lightchat")));

    // Shown as it is, and turned on again.
    f.w->ui->ActionDoruZezoSettings->trigger();
    s = f.w->findChild<TwSettings *>();
    QVERIFY(s);
    QVERIFY(!s->ui->lightChatCheck->isChecked());
    s->ui->lightChatCheck->click();
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!f.w->findChild<TwSettings *>());
    QVERIFY(lightChatPublished());
    QVERIFY(publishedNames(*f.movie()).contains(QStringLiteral("lightchat/rivuchat.js")));
}

void TestSettings::cancelChangesNothing()
{
    TwSettings *s = open();
    QVERIFY(s);
    s->ui->userEdit->setText(QStringLiteral("Bob"));
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QTRY_VERIFY(!f.w->findChild<TwSettings *>());
    QCOMPARE(f.movie()->adminUser, QStringLiteral("Administrator"));
    QVERIFY(!f.movie()->modified);
}

void TestSettings::noChatNoWindow()
{
    currentMovie->closeDocument();
    f.w->ui->ActionDoruZezoSettings->trigger();
    QVERIFY(!f.w->findChild<TwSettings *>());
}

RIVU_WEB_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
