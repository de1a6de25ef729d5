// The settings window: its fields, the login values the server script cannot
// carry, what the script does when nobody answers, and changes that mark the
// chat and reach its files with the save.
#include "commands.h"
#include "common/readFile.h"
#include "embed.h"
#include "lightChat.h"
#include "publish.h"
#include "publish/settingsWindow.h"
#include "ui_settingsWindow.h"
#include "windows/designer/designerFixture.h"
#include "windows/webFixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

// Each test opens the window itself, through open() or the Settings action, and then checks the
// chat's values, the messages and the saved files. Tests that press OK type a password of at least
// ten characters first, because the six-character one set in init is shorter than the nine
// characters the refusals already reject.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    // Both folders must exist before any test runs. HOME changes once for the whole run, so a
    // setting one test changes is still changed in the tests after it.
    void initTestCase()
    {
        QVERIFY(tmp.isValid() && home.isValid());
        // The settings store (the light chat's switch) is this test's own.
        qputenv("HOME", home.path().toLocal8Bit());
    }
    void init();
    // Qt calls this after every test function, a failed one included, so each test stops what its
    // init started.
    void cleanup() { f.stop(); }

    void actionAndFields();
    void refusals_data();
    void refusals();
    void acceptedChangesReachTheFiles();
    void addressRules_data();
    void addressRules();
    void lightChatSwitch();
    void cancelChangesNothing();
    void scriptFieldsReachTheScript();
    void scriptFieldRules_data();
    void scriptFieldRules();
    void scriptValuesOfAnOpenedChat();
    void noChatNoWindow();

private:
    SettingsWindow *open();
    // The text of the e-mail, office hours or time zone field, by object name.
    static void type(SettingsWindow *s, const QString &field, const QString &text);
    DesignerFixture f;
    // Receives the program's writable folders and the chats that the tests save.
    QTemporaryDir tmp;
    // Becomes HOME in initTestCase and is kept apart from tmp.
    QTemporaryDir home;
};

// Every test starts from the same login and addresses. The modified flag is cleared after the
// setters, so a later true can only come from what the window took.
void TestSettings::init()
{
    f.start();
    QVERIFY(webtest::useOwnWritableFolders(tmp.path()));
    f.movie()->setOperatorUser(QStringLiteral("Administrator"));
    f.movie()->setOperatorPassword(QStringLiteral("s3cret"));
    f.movie()->setChatPageUrl(QStringLiteral("http://site.example/chat/c.html"));
    f.movie()->setScriptUrl(QStringLiteral("http://site.example/chat/c.php"));
    f.movie()->modified = false;
}

// Sends Ctrl+G as a key click, so the shortcut itself is exercised rather than the action. Returns
// the settings window found among the children, or null when none was made.
SettingsWindow *TestSettings::open()
{
    QTest::keyClick(f.w.get(), Qt::Key_G, Qt::ControlModifier);
    return f.w->findChild<SettingsWindow *>();
}

void TestSettings::actionAndFields()
{
    // The action sits in the File menu, with G as its mnemonic and Ctrl+G as its shortcut.
    QAction *a = f.w->ui->actionSettings;
    QCOMPARE(a->text(), QStringLiteral("Settin&gs"));
    QCOMPARE(a->toolTip(), QStringLiteral("Show the Advanced Settings"));
    QCOMPARE(a->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    QVERIFY(f.w->ui->menuFile->actions().contains(a));
    // The fields show the values init set, the password among them.
    SettingsWindow *s = open();
    QVERIFY(s);
    QVERIFY(s->isVisible());
    QVERIFY(s->isModal());
    QCOMPARE(s->ui->userEdit->text(), QStringLiteral("Administrator"));
    QCOMPARE(s->ui->passEdit->text(), QStringLiteral("s3cret"));
    QCOMPARE(s->ui->chatPathEdit->text(), QStringLiteral("http://site.example/chat/c.html"));
    QCOMPARE(s->ui->phpPathEdit->text(), QStringLiteral("http://site.example/chat/c.php"));
    // The password is hidden until shown; Copy takes it as it is, shown or not.
    QCOMPARE(s->ui->passEdit->echoMode(), QLineEdit::Password);
    auto *show = s->findChild<QToolButton *>(QStringLiteral("showPasswordButton"));
    auto *copy = s->findChild<QToolButton *>(QStringLiteral("copyPasswordButton"));
    QVERIFY(show && copy);
    // The clipboard is emptied first, so the text compared next can only have come from Copy,
    // which is pressed while the password is still hidden.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("s3cret"));
    // Show switches the echo mode and renames itself Hide; a second click hides the password
    // again.
    QTest::mouseClick(show, Qt::LeftButton);
    QCOMPARE(s->ui->passEdit->echoMode(), QLineEdit::Normal);
    QCOMPARE(show->text(), QStringLiteral("Hide"));
    QTest::mouseClick(show, Qt::LeftButton);
    QCOMPARE(s->ui->passEdit->echoMode(), QLineEdit::Password);
    // One window at a time.
    a->trigger();
    // The action is triggered while the modal window is already open, and still only one window
    // exists.
    QCOMPARE(f.w->findChildren<SettingsWindow *>().size(), 1);
}

// The message column holds a piece of the expected text, matched with contains, so a short piece
// such as "backslash" is enough. Nine characters is one short of the ten the rule needs. Only a
// backslash at the end is refused: acceptedChangesReachTheFiles shows that one inside the password
// is taken.
void TestSettings::refusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("message");
    QTest::newRow("quote in password") << "Administrator"
                                       << "it's"
                                       << "single quote";
    QTest::newRow("backslash at the end") << "Administrator"
                                          << "abc\\"
                                          << "backslash";
    QTest::newRow("empty password") << "Administrator"
                                    << ""
                                    << "Please enter the password.";
    QTest::newRow("quote in user name") << "O'Neil"
                                        << "fine"
                                        << "The user name cannot contain a single quote";
    QTest::newRow("empty user name") << ""
                                     << "fine"
                                     << "Please enter the user name.";
    QTest::newRow("nine characters") << "Administrator"
                                     << "123456789"
                                     << "The password must have at least 10 characters";
}

void TestSettings::refusals()
{
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(QString, message);
    SettingsWindow *s = open();
    QVERIFY(s);
    s->ui->userEdit->setText(user);
    s->ui->passEdit->setText(pass);
    // A new script address is typed as well, so the checks below show that a refused login keeps
    // the address from being taken too.
    s->ui->phpPathEdit->setText(QStringLiteral("http://elsewhere.example/x.php"));
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // Exactly one message, so no second refusal or notice comes with it.
    QCOMPARE(f.script->messages().size(), 1);
    QVERIFY2(f.script->messages().first().contains(message), qPrintable(f.script->messages().first()));
    // Nothing taken, the window stays open for a correction.
    QVERIFY(s->isVisible());
    QCOMPARE(f.movie()->operatorUser, QStringLiteral("Administrator"));
    QCOMPARE(f.movie()->operatorPassword, QStringLiteral("s3cret"));
    QCOMPARE(f.movie()->scriptUrl, QStringLiteral("http://site.example/chat/c.php"));
    // The chat stays unmarked as well.
    QVERIFY(!f.movie()->modified);
}

void TestSettings::acceptedChangesReachTheFiles()
{
    SettingsWindow *s = open();
    QVERIFY(s);
    s->ui->userEdit->setText(QStringLiteral("Ann"));
    // The password holds a backslash, double quotes and an ampersand, none of which the refusals
    // reject, to see them written unchanged.
    s->ui->passEdit->setText(QStringLiteral("new\\pass \"x\" & y"));
    s->ui->chatPathEdit->setText(QStringLiteral("http://new.example/chat/c.html"));
    s->ui->phpPathEdit->setText(QStringLiteral("http://new.example/chat/c.php"));
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // No message at all, so all four values were accepted.
    QVERIFY(f.script->messages().isEmpty());
    QTRY_VERIFY(!f.w->findChild<SettingsWindow *>());
    QVERIFY(f.movie()->modified);
    QCOMPARE(f.movie()->operatorUser, QStringLiteral("Ann"));
    QCOMPARE(f.movie()->operatorPassword, QStringLiteral("new\\pass \"x\" & y"));

    // Not in any file yet; the next save writes them.
    const QString chat = tmp.filePath(QStringLiteral("c.xml"));
    // Accepting wrote no file; only the save below does.
    QVERIFY(!QFileInfo::exists(chat));
    f.script->path(chat);
    QVERIFY(saveAs(*f.movie()));
    const QString php = QString::fromUtf8(readFile(tmp.filePath(QStringLiteral("c.php"))));
    // The pattern is $THE_ADMIN_USER, optional blanks, = and 'Ann', so the script holds the user
    // name between single quotes.
    QVERIFY(php.contains(QRegularExpression(QStringLiteral("\\$THE_ADMIN_USER\\s*=\\s*'Ann'"))));
    // After C++ unescaping, the pattern has two backslashes where the password has one, and a
    // regular expression reads the pair as one literal backslash. The script therefore holds the
    // password exactly as typed, with its backslash not doubled.
    QVERIFY(php.contains(QRegularExpression(QStringLiteral("\\$THE_ADMIN_PASS\\s*=\\s*'new\\\\pass \"x\" & y'"))));
    const QString text = QString::fromUtf8(readFile(chat));
    // The chat file keeps both addresses as its phppath and chatpath attributes.
    QVERIFY(text.contains(QLatin1String("phppath=\"http://new.example/chat/c.php\"")));
    QVERIFY(text.contains(QLatin1String("chatpath=\"http://new.example/chat/c.html\"")));
    // The chat read back carries the login from its script.
    f.script->path(chat);
    f.w->ui->actionOpen->trigger();
    QCOMPARE(f.w->design()->operatorUser, QStringLiteral("Ann"));
    QCOMPARE(f.w->design()->operatorPassword, QStringLiteral("new\\pass \"x\" & y"));
}

void TestSettings::addressRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("without http://") << "127.0.0.1:18091/chat2/c.php"
                                     << "http://127.0.0.1:18091/chat2/c.php"
                                     << "so http:// was put in front:\nhttp://127.0.0.1:18091/chat2/c.php";
    QTest::newRow("https, blanks around") << "  HTTPS://secure.example/c.php "
                                          << "HTTPS://secure.example/c.php"
                                          << "";
    QTest::newRow("another scheme") << "ftp://site.example/c.php"
                                    << ""
                                    << "The address \"ftp://site.example/c.php\" cannot be used: it must begin "
                                       "with http:// or https://.";
    QTest::newRow("no host") << "http://"
                             << ""
                             << "\"http://\" is not a web address.";
    QTest::newRow("a blank inside") << "site.example/my chat/c.php"
                                    << ""
                                    << "is not a web address.";
}

// Only addresses a browser and the program can reach are taken.
void TestSettings::addressRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    SettingsWindow *s = open();
    QVERIFY(s);
    // A password long enough to pass, so only the typed address decides the outcome.
    s->ui->passEdit->setText(QStringLiteral("a-long-password"));
    s->ui->phpPathEdit->setText(typed);
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // One message for a refusal or a notice, none for a plain acceptance.
    QCOMPARE(f.script->messages().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(f.script->messages().first().contains(message), qPrintable(f.script->messages().first()));
    if (stored.isEmpty()) {
        // Refused: the window stays for a correction, nothing taken.
        QVERIFY(s->isVisible());
        QCOMPARE(f.movie()->scriptUrl, QStringLiteral("http://site.example/chat/c.php"));
        QCOMPARE(f.movie()->operatorPassword, QStringLiteral("s3cret"));
        QVERIFY(!f.movie()->modified);
        return;
    }
    // Taken: the window closes, the cleaned address is stored, and the chat page address stays as
    // init set it.
    QTRY_VERIFY(!f.w->findChild<SettingsWindow *>());
    QCOMPARE(f.movie()->scriptUrl, stored);
    QCOMPARE(f.movie()->chatPageUrl, QStringLiteral("http://site.example/chat/c.html"));
}

// Published pages carry the light chat until the user turns it off, for every
// chat; the chat then needs saving, and its page is the plain one.
void TestSettings::lightChatSwitch()
{
    SettingsWindow *s = open();
    QVERIFY(s);
    // On here because no earlier test of the run changes the switch.
    QVERIFY(s->ui->lightChatCheck->isChecked());
    s->ui->passEdit->setText(QStringLiteral("a-long-password"));
    s->ui->lightChatCheck->click();
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!f.w->findChild<SettingsWindow *>());
    // lightChatPublished reads the switch, which belongs to the program and not to this chat. The
    // chat is still marked, so its files are written again at the next save.
    QVERIFY(!lightChatPublished());
    QVERIFY(f.movie()->modified);
    const QString folder = tmp.filePath(QStringLiteral("plain"));
    QVERIFY(QDir().mkpath(folder));
    f.script->path(folder + QStringLiteral("/plain.xml"));
    QVERIFY(saveAs(*f.movie()));
    QFile page(folder + QStringLiteral("/plain.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    // The saved page is exactly getHTML for plain.swf, and no lightchat folder is written beside
    // it.
    QCOMPARE(page.readAll(), getHTML(*f.movie(), QStringLiteral("plain.swf")).toUtf8());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/lightchat")));

    // Shown as it is, and turned on again.
    f.w->ui->actionSettings->trigger();
    s = f.w->findChild<SettingsWindow *>();
    QVERIFY(s);
    // The window shows the switch off, as it was stored.
    QVERIFY(!s->ui->lightChatCheck->isChecked());
    // The switch is turned back on before the test ends, because HOME stays the same for the rest
    // of the run and later tests would otherwise start with it off.
    s->ui->lightChatCheck->click();
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!f.w->findChild<SettingsWindow *>());
    QVERIFY(lightChatPublished());
    // With the switch on, the published names include lightchat/rivuchat.js.
    QVERIFY(publishedNames(*f.movie()).contains(QStringLiteral("lightchat/rivuchat.js")));
}

// Cancel closes the window and drops the typed user name, and the chat stays unmarked.
void TestSettings::cancelChangesNothing()
{
    SettingsWindow *s = open();
    QVERIFY(s);
    s->ui->userEdit->setText(QStringLiteral("Bob"));
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QTRY_VERIFY(!f.w->findChild<SettingsWindow *>());
    QCOMPARE(f.movie()->operatorUser, QStringLiteral("Administrator"));
    QVERIFY(!f.movie()->modified);
}

void TestSettings::type(SettingsWindow *s, const QString &field, const QString &text)
{
    // A combo box is looked for first, then a line edit with that object name. setCurrentText is
    // used so that text matching no item, such as "Mars/Olympus", stays in the combo box, as
    // scriptFieldRules checks afterwards.
    if (auto *combo = s->findChild<QComboBox *>(field))
        combo->setCurrentText(text);
    else if (auto *edit = s->findChild<QLineEdit *>(field))
        edit->setText(text);
    else
        QFAIL(qPrintable("no field " + field));
}

namespace {
// The line of the setting $RIVU_<name> in a script, or empty text.
QString settingLine(const QString &script, const QString &name)
{
    // With MultilineOption, ^ and $ hold at every line, so this finds the first line that begins
    // with $RIVU_, the name and " = ". For TIME_ZONE it returns "$RIVU_TIME_ZONE =
    // 'America/New_York';". trimmed drops trailing blanks, a carriage return among them. The name
    // goes into the pattern unescaped, so it must hold no regular expression signs.
    const QRegularExpression line(QStringLiteral("^\\$RIVU_%1 = .*$").arg(name), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(script);
    return m.hasMatch() ? m.captured().trimmed() : QString();
}
} // namespace

// A new chat shows the program script's own values; good ones typed are
// written into the script the next save publishes.
void TestSettings::scriptFieldsReachTheScript()
{
    SettingsWindow *s = open();
    QVERIFY(s);
    // The defaults are no e-mail, office hours "always" and no time zone.
    QCOMPARE(s->ui->notifyEmailEdit->text(), QString());
    QCOMPARE(s->ui->officeHoursEdit->text(), QStringLiteral("always"));
    QCOMPARE(s->ui->timeZoneCombo->currentText(), QString());
    // An index above 0 means Europe/Berlin is in the list but is not its first item.
    QVERIFY(s->ui->timeZoneCombo->findText(QStringLiteral("Europe/Berlin")) > 0);
    QVERIFY(s->ui->officeHoursEdit->toolTip().contains(QLatin1String("Mon-Fri 09:00-17:00")));
    // Tab goes through the fields in the window's order, the new group after the addresses.
    const QList<QWidget *> order{s->ui->userEdit,      s->ui->passEdit,        s->ui->chatPathEdit,
                                 s->ui->phpPathEdit,   s->ui->notifyEmailEdit, s->ui->officeHoursEdit,
                                 s->ui->timeZoneCombo, s->ui->lightChatCheck};
    // Walks the focus chain from the user field until it returns there, keeping only the listed
    // widgets. Other widgets between them do not matter; only their order does.
    QList<QWidget *> chain;
    for (QWidget *w = order.first()->nextInFocusChain(); w != order.first(); w = w->nextInFocusChain())
        if (order.contains(w))
            chain << w;
    QCOMPARE(chain, order.mid(1));
    s->ui->passEdit->setText(QStringLiteral("a-long-password"));
    type(s, "notifyEmailEdit", QStringLiteral("chat@shop.example, owner+chat@mail.shop.example"));
    // The blanks around the hours are typed on purpose; the script line checked below has them
    // trimmed.
    type(s, "officeHoursEdit", QStringLiteral(" Mon-Fri 09:00-17:00, Sat 10:00-13:00 "));
    type(s, "timeZoneCombo", QStringLiteral("America/New_York"));
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // The messages are joined into the failure text, so a refusal shows what it said.
    QVERIFY2(f.script->messages().isEmpty(), qPrintable(f.script->messages().join('\n')));
    QTRY_VERIFY(!f.w->findChild<SettingsWindow *>());
    QVERIFY(f.movie()->modified);

    const QString chat = tmp.filePath(QStringLiteral("hours.xml"));
    f.script->path(chat);
    QVERIFY(saveAs(*f.movie()));
    // Saving as hours.xml writes hours.php beside it, in the same folder.
    const QString php = QString::fromUtf8(readFile(tmp.filePath(QStringLiteral("hours.php"))));
    QCOMPARE(settingLine(php, "NOTIFY_EMAIL"),
             QStringLiteral("$RIVU_NOTIFY_EMAIL = 'chat@shop.example, owner+chat@mail.shop.example';"));
    QCOMPARE(settingLine(php, "OFFICE_HOURS"),
             QStringLiteral("$RIVU_OFFICE_HOURS = 'Mon-Fri 09:00-17:00, Sat 10:00-13:00';"));
    QCOMPARE(settingLine(php, "TIME_ZONE"), QStringLiteral("$RIVU_TIME_ZONE = 'America/New_York';"));
    // Each line once, and the rest of the script is the program's.
    QCOMPARE(php.count(QLatin1String("$RIVU_OFFICE_HOURS =")), 1);
    // A setting the window has no field for keeps the program's value.
    QVERIFY(php.contains(QLatin1String("$RIVU_PURGE_DAYS = 30;")));

    // Shown again as they are now.
    f.w->ui->actionSettings->trigger();
    s = f.w->findChild<SettingsWindow *>();
    QVERIFY(s);
    // The trimmed hours and the chosen zone come back in the fields.
    QCOMPARE(s->ui->officeHoursEdit->text(), QStringLiteral("Mon-Fri 09:00-17:00, Sat 10:00-13:00"));
    QCOMPARE(s->ui->timeZoneCombo->currentText(), QStringLiteral("America/New_York"));
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
}

// For a refusal, the message column is the start of the text, matched with startsWith. Each
// address in a list and each range of hours is checked on its own. In the "60 minutes" row the
// message names only "Tue 09:60-17:00", not the good "Mon 09:00-17:00" before it.
void TestSettings::scriptFieldRules_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: taken
    const QString mail = "notifyEmailEdit", hours = "officeHoursEdit", zone = "timeZoneCombo";
    const QString badMail = "The e-mail for messages left cannot be taken: ";
    const QString badHours = "The office hours cannot be taken: ";
    const QString badZone = "The time zone cannot be taken: ";
    QTest::newRow("no host domain") << mail << "chat@localhost"
                                    << badMail + "\"chat@localhost\" is not an e-mail address of the form "
                                                 "name@example.com.";
    QTest::newRow("second address") << mail << "a@shop.example, bob" << badMail + "\"bob\" is not an e-mail";
    QTest::newRow("two dots") << mail << "a..b@shop.example" << badMail + "\"a..b@shop.example\"";
    QTest::newRow("quote in address") << mail << "o'neil@shop.example" << badMail + "it cannot hold a quote.";
    QTest::newRow("no e-mail") << mail << ""
                               << "";
    QTest::newRow("hours without minutes") << hours << "Mon-Fri 9-17"
                                           << badHours + "\"Mon-Fri 9-17\" is not of the form "
                                                         "[Day[-Day] ]HH:MM-HH:MM";
    QTest::newRow("60 minutes") << hours << "Mon 09:00-17:00, Tue 09:60-17:00"
                                << badHours + "\"Tue 09:60-17:00\" has more than 59 minutes.";
    // 24:01 is refused while 24:00 in a later row is taken, so 24:00 is the latest time allowed.
    QTest::newRow("after midnight") << hours << "Sat 10:00-24:01"
                                    << badHours + "\"Sat 10:00-24:01\" has a time "
                                                  "after 24:00.";
    QTest::newRow("not a day") << hours << "Holiday 10:00-12:00" << badHours + "\"Holiday 10:00-12:00\"";
    QTest::newRow("backslash") << hours << "always\\" << badHours + "it cannot hold a backslash";
    QTest::newRow("never") << hours << "never"
                           << "";
    // Taken: day names in any case, a whole day name, a range that runs past midnight, a one-digit
    // hour followed by minutes, and 24:00 as an end.
    QTest::newRow("overnight, whole day, any case") << hours << "fri-MON 22:00-06:00, Sunday 0:00-24:00"
                                                    << "";
    QTest::newRow("unknown zone") << zone << "Mars/Olympus" << badZone + "\"Mars/Olympus\" is not a known time zone";
    QTest::newRow("quote in zone") << zone << "Europe/Ber'lin" << badZone + "it cannot hold a quote.";
    QTest::newRow("UTC") << zone << "UTC"
                         << "";
}

// What the script could not read is refused with a message naming the field,
// the window stays open and nothing is taken; what it reads is taken.
void TestSettings::scriptFieldRules()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // serverScript before any change, to check that the first OK changes it.
    const QString before = f.movie()->serverScript;
    SettingsWindow *s = open();
    QVERIFY(s);
    s->ui->passEdit->setText(QStringLiteral("a-long-password"));
    // The field first set to another good value, so that the empty one is a change.
    type(s, field,
         field == "officeHoursEdit" ? "Mon 08:00-12:00"
         : field == "timeZoneCombo" ? "Asia/Tokyo"
                                    : "x@shop.example");
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!f.w->findChild<SettingsWindow *>());
    QVERIFY(f.script->messages().isEmpty());
    // Cleared so that modified below reflects the second OK alone.
    f.movie()->modified = false;
    const QString shown = f.movie()->serverScript;
    // shown is what a refusal of the second value must leave untouched.
    QVERIFY(shown != before);

    f.w->ui->actionSettings->trigger();
    s = f.w->findChild<SettingsWindow *>();
    QVERIFY(s);
    type(s, field, typed);
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // Maps the object name to the script setting, e.g. timeZoneCombo to TIME_ZONE.
    const QString name = field == "notifyEmailEdit"   ? "NOTIFY_EMAIL"
                         : field == "officeHoursEdit" ? "OFFICE_HOURS"
                                                      : "TIME_ZONE";
    if (message.isEmpty()) {
        QVERIFY2(f.script->messages().isEmpty(), qPrintable(f.script->messages().join('\n')));
        QTRY_VERIFY(!f.w->findChild<SettingsWindow *>());
        // A taken value is stored exactly as typed; none of the taken rows has blanks to trim.
        QCOMPARE(f.movie()->scriptSetting(name), typed);
        QVERIFY(f.movie()->modified);
        return;
    }
    QCOMPARE(f.script->messages().size(), 1);
    QVERIFY2(f.script->messages().first().startsWith(message), qPrintable(f.script->messages().first()));
    QVERIFY(s->isVisible());
    // A refusal leaves serverScript as the first OK made it, and the chat stays unmarked.
    QCOMPARE(f.movie()->serverScript, shown);
    QVERIFY(!f.movie()->modified);
    // The field keeps what was typed, for a correction.
    QCOMPARE(s->findChild<QLineEdit *>(field) ? s->findChild<QLineEdit *>(field)->text()
                                              : s->findChild<QComboBox *>(field)->currentText(),
             typed);
}

// A chat opened with its script beside it shows that script's values and
// publishes them again, the one changed among them.
void TestSettings::scriptValuesOfAnOpenedChat()
{
    const QString chat = tmp.filePath(QStringLiteral("site.xml"));
    f.script->path(chat);
    // Saving writes site.php beside site.xml, with the program's default lines.
    QVERIFY(saveAs(*f.movie()));
    const QString scriptPath = tmp.filePath(QStringLiteral("site.php"));
    QString script = QString::fromUtf8(readFile(scriptPath));
    for (const auto &[from, to] :
         {std::pair{"$RIVU_NOTIFY_EMAIL = '';", "$RIVU_NOTIFY_EMAIL = 'desk@site.example';"},
          std::pair{"$RIVU_OFFICE_HOURS = 'always';", "$RIVU_OFFICE_HOURS = 'Tue-Sat 08:30-18:00';"},
          std::pair{"$RIVU_TIME_ZONE = '';", "$RIVU_TIME_ZONE = 'Europe/Lisbon';"}}) {
        // Each default line must be found as written, so a change in their form fails here instead
        // of silently leaving the script unedited.
        QVERIFY(script.contains(QLatin1String(from)));
        script.replace(QLatin1String(from), QLatin1String(to));
    }
    QFile out(scriptPath);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(script.toUtf8());
    out.close();

    f.script->path(chat);
    // Opening the chat reads the edited script that lies beside it.
    f.w->ui->actionOpen->trigger();
    SettingsWindow *s = open();
    QVERIFY(s);
    // The fields show the hand-edited values, not the program's defaults.
    QCOMPARE(s->ui->notifyEmailEdit->text(), QStringLiteral("desk@site.example"));
    QCOMPARE(s->ui->officeHoursEdit->text(), QStringLiteral("Tue-Sat 08:30-18:00"));
    QCOMPARE(s->ui->timeZoneCombo->currentText(), QStringLiteral("Europe/Lisbon"));
    s->ui->passEdit->setText(QStringLiteral("a-long-password"));
    type(s, "officeHoursEdit", QStringLiteral("never"));
    QTest::mouseClick(s->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!f.w->findChild<SettingsWindow *>());
    // The flag is checked on design(), the chat just opened.
    QVERIFY(f.w->design()->modified);
    // Saving writes site.php again: the two untouched values are kept and only the hours line
    // changes.
    saveChat(*f.w->design());
    const QString php = QString::fromUtf8(readFile(scriptPath));
    QCOMPARE(settingLine(php, "NOTIFY_EMAIL"), QStringLiteral("$RIVU_NOTIFY_EMAIL = 'desk@site.example';"));
    QCOMPARE(settingLine(php, "OFFICE_HOURS"), QStringLiteral("$RIVU_OFFICE_HOURS = 'never';"));
    QCOMPARE(settingLine(php, "TIME_ZONE"), QStringLiteral("$RIVU_TIME_ZONE = 'Europe/Lisbon';"));
}

void TestSettings::noChatNoWindow()
{
    // With no chat open, triggering the action makes no settings window.
    f.w->closeChat();
    f.w->ui->actionSettings->trigger();
    QVERIFY(!f.w->findChild<SettingsWindow *>());
}

RIVU_WEB_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
