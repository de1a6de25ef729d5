// The server profile store on a settings store in a temporary folder, where
// no desktop keychain answers (tst_keychain meets one).

#include "common/noKeychain.h"
#include "desktopKeychain.h"
#include "proxySettings.h"
#include "serverProfiles.h"
#include "settingsKey.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class ServerProfilesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTripOfEveryField();
    void storedTexts();
    void readerDefaults();
    void noProfilesKey();
    void untitledNames();
    void bookmarkGaps();
    void valueNamesIgnoreCase_data();
    void valueNamesIgnoreCase();
    void keyNamesIgnoreCase();
    void savePasswordOff();
    void badNumberStopsReading_data();
    void badNumberStopsReading();
    void itemNameDiffersFromKey();
    void eraseOneProfile();
    void namesKeptWholeAndOrdered();
    void storeNotWritable();
    void cipherRoundTrip_data();
    void cipherRoundTrip();
    void flags();
    void noKeychainKeepsTheOldStore();
    void keychainEntryKeptWhenNoneAnswers();

private:
    // A key below the profiles key, as another program would have left it.
    void seed(const QString &key, const QList<QPair<QString, QString>> &values);
    QString stored(const QString &key, const QString &value);
    bool storedExists(const QString &key, const QString &value);

    std::unique_ptr<QTemporaryDir> config;
};

void ServerProfilesTest::init()
{
    config = std::make_unique<QTemporaryDir>();
    QVERIFY(config->isValid());
    qputenv("XDG_CONFIG_HOME", config->path().toUtf8());
    noDesktopKeychain(config->path());
    keychain::forgetAnswers();
}

void ServerProfilesTest::seed(const QString &key, const QList<QPair<QString, QString>> &values)
{
    auto settings = openUserSettings();
    QVERIFY(settings->fileName().startsWith(config->path()));
    for (const auto &v : values)
        settings->setValue(QStringLiteral("Software/Marrowind Software/Internet/Profiles/") + key + QLatin1Char('/') +
                               v.first,
                           v.second);
}

QString ServerProfilesTest::stored(const QString &key, const QString &value)
{
    auto settings = openUserSettings();
    return settings
        ->value(QStringLiteral("Software/Marrowind Software/Internet/Profiles/") + key + QLatin1Char('/') + value)
        .toString();
}

bool ServerProfilesTest::storedExists(const QString &key, const QString &value)
{
    auto settings = openUserSettings();
    return settings->contains(QStringLiteral("Software/Marrowind Software/Internet/Profiles/") + key +
                              QLatin1Char('/') + value);
}

static VornServerData fullProfile()
{
    VornServerData p;
    p.HostName = QStringLiteral("ftp.example.com");
    p.Username = QStringLiteral("jörg");
    p.Password = QStringLiteral("pä$$ wörd ✓ 日本");
    p.HostDirName = QStringLiteral("/public_html/chat");
    p.LocalDirName = QStringLiteral("/home/jörg/chat");
    p.Comment = QStringLiteral("the shop's site; \"quoted\" = yes");
    p.ItemName = QStringLiteral("Shop Site");
    p.Port = 2121;
    p.Protocol = 3;
    p.Timeout = 95;
    p.Anonymous = true;
    p.PassiveMode = false;
    p.SavePassword = true;
    p.Secure = true;
    p.UseNoop = true;
    p.Bookmarks = {QStringLiteral("/a"), QStringLiteral("/b c"), QStringLiteral("/ü")};
    return p;
}

void ServerProfilesTest::roundTripOfEveryField()
{
    VornServerData second;
    second.ItemName = QStringLiteral("Other");
    second.HostName = QStringLiteral("10.1.2.3");
    second.Port = 22;
    second.Timeout = 5;
    second.Protocol = 1;
    second.SavePassword = true;
    second.Password = QStringLiteral("x");
    const QList<VornServerData> profiles{fullProfile(), second};
    QString why;
    QVERIFY(saveProfiles(profiles, &why));
    QList<VornServerData> loaded;
    QVERIFY(loadProfiles(loaded, &why));
    QCOMPARE(loaded.size(), 2);
    // The store lists keys in its own order; match by name.
    if (loaded[0].ItemName != profiles[0].ItemName)
        std::swap(loaded[0], loaded[1]);
    QVERIFY(loaded[0] == profiles[0]);
    QVERIFY(loaded[1] == profiles[1]);
    QVERIFY(why.isEmpty());
}

// The value texts other programs and older versions read: flags "1"/"0",
// decimal numbers, the password never in the clear.
void ServerProfilesTest::storedTexts()
{
    QVERIFY(saveProfiles({fullProfile()}));
    const QString key = QStringLiteral("Shop Site");
    QCOMPARE(stored(key, QStringLiteral("ItemName")), QStringLiteral("Shop Site"));
    QCOMPARE(stored(key, QStringLiteral("Port")), QStringLiteral("2121"));
    QCOMPARE(stored(key, QStringLiteral("Timeout")), QStringLiteral("95"));
    QCOMPARE(stored(key, QStringLiteral("Protocol")), QStringLiteral("3"));
    QCOMPARE(stored(key, QStringLiteral("Anonymous")), QStringLiteral("1"));
    QCOMPARE(stored(key, QStringLiteral("PassiveMode")), QStringLiteral("0"));
    QCOMPARE(stored(key, QStringLiteral("SavePassword")), QStringLiteral("1"));
    QCOMPARE(stored(key, QStringLiteral("Secure")), QStringLiteral("1"));
    QCOMPARE(stored(key, QStringLiteral("UseNoop")), QStringLiteral("1"));
    QCOMPARE(stored(key, QStringLiteral("Bookmark 1")), QStringLiteral("/b c"));
    QVERIFY(!storedExists(key, QStringLiteral("Bookmark 3")));
    const QString password = stored(key, QStringLiteral("Password"));
    QCOMPARE(password, encryptText(fullProfile().Password));
    QVERIFY(!password.contains(QLatin1String("w")));
}

void ServerProfilesTest::readerDefaults()
{
    seed(QStringLiteral("k"), {{QStringLiteral("HostName"), QStringLiteral("host.example")}});
    QList<VornServerData> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded.size(), 1);
    const VornServerData &p = loaded[0];
    QCOMPARE(p.ItemName, QStringLiteral("host.example"));
    QCOMPARE(p.Port, 21);
    QCOMPARE(p.Timeout, 60);
    QCOMPARE(p.Protocol, 0);
    QVERIFY(!p.PassiveMode); // a new record starts with it on, a stored one without the value has it off
    QVERIFY(VornServerData().PassiveMode);
    QVERIFY(!p.Anonymous && !p.SavePassword && !p.Secure && !p.UseNoop);
    QVERIFY(p.Password.isEmpty() && p.Username.isEmpty() && p.Bookmarks.isEmpty());
}

void ServerProfilesTest::noProfilesKey()
{
    QList<VornServerData> loaded;
    QVERIFY(loadProfiles(loaded));
    QVERIFY(loaded.isEmpty());
}

void ServerProfilesTest::untitledNames()
{
    VornServerData a, b, c;
    b.ItemName = QStringLiteral("Named");
    c.HostName = QStringLiteral("third.example");
    QVERIFY(saveProfiles({a, b, c}));
    QCOMPARE(stored(QStringLiteral("Untitled 0"), QStringLiteral("ItemName")), QString());
    QCOMPARE(stored(QStringLiteral("Untitled 2"), QStringLiteral("HostName")), QStringLiteral("third.example"));
    QVERIFY(!storedExists(QStringLiteral("Untitled 1"), QStringLiteral("HostName")));
    QList<VornServerData> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded.size(), 3);
}

void ServerProfilesTest::bookmarkGaps()
{
    const QString key = QStringLiteral("Site");
    seed(key, {{QStringLiteral("ItemName"), key},
               {QStringLiteral("Bookmark 0"), QStringLiteral("/zero")},
               {QStringLiteral("Bookmark 1"), QStringLiteral("/one")},
               {QStringLiteral("Bookmark 3"), QStringLiteral("/three")}});
    QList<VornServerData> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded[0].Bookmarks, QStringList({QStringLiteral("/zero"), QStringLiteral("/one")}));

    // Old values go up to the first gap; one past the gap stays untouched.
    loaded[0].Bookmarks = {QStringLiteral("/new")};
    QVERIFY(saveProfiles(loaded));
    QCOMPARE(stored(key, QStringLiteral("Bookmark 0")), QStringLiteral("/new"));
    QVERIFY(!storedExists(key, QStringLiteral("Bookmark 1")));
    QCOMPARE(stored(key, QStringLiteral("Bookmark 3")), QStringLiteral("/three"));
}

void ServerProfilesTest::valueNamesIgnoreCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("port") << "port";
    QTest::newRow("Port") << "Port";
    QTest::newRow("PORT") << "PORT";
    QTest::newRow("itemname") << "itemname";
}

// As in the registry: any spelling of a value name is the same value, and
// writing it again keeps one value.
void ServerProfilesTest::valueNamesIgnoreCase()
{
    QFETCH(QString, name);
    const bool isPort = name.compare(QLatin1String("port"), Qt::CaseInsensitive) == 0;
    seed(QStringLiteral("k"), {{QStringLiteral("HostName"), QStringLiteral("h")}, {name, isPort ? "2121" : "Mine"}});
    QList<VornServerData> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded.size(), 1);
    if (isPort)
        QCOMPARE(loaded[0].Port, 2121);
    else
        QCOMPARE(loaded[0].ItemName, QStringLiteral("Mine"));

    if (isPort) {
        loaded[0].ItemName = QStringLiteral("k");
        loaded[0].Port = 990;
        QVERIFY(saveProfiles(loaded));
        auto settings = openUserSettings();
        const QStringList names = SettingsKey(*settings, profilesKeyPath).subKey(QStringLiteral("k")).valueNames();
        QCOMPARE(names.filter(QRegularExpression(QStringLiteral("^port$"), QRegularExpression::CaseInsensitiveOption)),
                 QStringList{name});
        QList<VornServerData> again;
        QVERIFY(loadProfiles(again));
        QCOMPARE(again[0].Port, 990);
    }
}

// Profile names that differ only in case share one key, as in the registry.
void ServerProfilesTest::keyNamesIgnoreCase()
{
    seed(QStringLiteral("my site"), {{QStringLiteral("HostName"), QStringLiteral("old.example")}});
    VornServerData p;
    p.ItemName = QStringLiteral("My Site");
    p.HostName = QStringLiteral("new.example");
    QVERIFY(saveProfiles({p}));
    auto settings = openUserSettings();
    QCOMPARE(SettingsKey(*settings, QStringLiteral("software\\marrowind software\\internet\\profiles")).subKeys(),
             QStringList{QStringLiteral("my site")});
    QList<VornServerData> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0].HostName, QStringLiteral("new.example"));
}

void ServerProfilesTest::savePasswordOff()
{
    VornServerData p = fullProfile();
    p.SavePassword = false;
    QVERIFY(saveProfiles({p}));
    QVERIFY(storedExists(p.ItemName, QStringLiteral("Password")));
    QCOMPARE(stored(p.ItemName, QStringLiteral("Password")), QString());
    QList<VornServerData> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded[0].Password, QString());
}

void ServerProfilesTest::badNumberStopsReading_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("port") << "port"
                          << "21a";
    QTest::newRow("Timeout") << "Timeout"
                             << "sixty";
    QTest::newRow("Protocol") << "Protocol"
                              << "0x1";
}

// The profiles before the bad one stay, the rest are not read, and a message
// names the bad value.
void ServerProfilesTest::badNumberStopsReading()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    seed(QStringLiteral("A"), {{QStringLiteral("HostName"), QStringLiteral("a")}});
    seed(QStringLiteral("B"), {{QStringLiteral("HostName"), QStringLiteral("b")}, {name, text}});
    seed(QStringLiteral("C"), {{QStringLiteral("HostName"), QStringLiteral("c")}});
    QList<VornServerData> loaded;
    QString why;
    QVERIFY(!loadProfiles(loaded, &why));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0].HostName, QStringLiteral("a"));
    QVERIFY2(why.contains(text), qPrintable(why));
}

// A key whose ItemName is not its own name is written back under the
// ItemName; the old key stays, so the next load has both.
void ServerProfilesTest::itemNameDiffersFromKey()
{
    seed(QStringLiteral("Old Key"),
         {{QStringLiteral("ItemName"), QStringLiteral("New Name")}, {QStringLiteral("HostName"), QStringLiteral("h")}});
    QList<VornServerData> loaded;
    QVERIFY(loadProfiles(loaded));
    QVERIFY(saveProfiles(loaded));
    QList<VornServerData> again;
    QVERIFY(loadProfiles(again));
    QCOMPARE(again.size(), 2);
    QCOMPARE(again[0].ItemName, QStringLiteral("New Name"));
    QCOMPARE(again[1].ItemName, QStringLiteral("New Name"));
}

void ServerProfilesTest::eraseOneProfile()
{
    VornServerData a, b;
    a.ItemName = QStringLiteral("Keep");
    b.ItemName = QStringLiteral("Drop");
    b.Bookmarks = {QStringLiteral("/x")};
    QVERIFY(saveProfiles({a, b}));
    eraseProfile(QStringLiteral("DROP"));
    QList<VornServerData> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0].ItemName, QStringLiteral("Keep"));
    QVERIFY(!storedExists(QStringLiteral("Drop"), QStringLiteral("Bookmark 0")));
}

// Any character may stand in a profile's name, a slash too; profiles load in
// the order of their names in capitals.
void ServerProfilesTest::namesKeptWholeAndOrdered()
{
    QList<VornServerData> saved;
    for (const char *name : {"zeta", "a/b", "_under", "50%2F", "/", "Alpha"}) {
        VornServerData p;
        p.ItemName = QString::fromLatin1(name);
        p.HostName = QStringLiteral("host of ") + p.ItemName;
        p.PassiveMode = false;
        saved << p;
    }
    QVERIFY(saveProfiles(saved));
    QList<VornServerData> loaded;
    QVERIFY(loadProfiles(loaded));
    QStringList names, hosts;
    for (const VornServerData &p : loaded) {
        names << p.ItemName;
        hosts << p.HostName;
        QVERIFY(!p.PassiveMode);
    }
    const QStringList expected{"/", "50%2F", "a/b", "Alpha", "zeta", "_under"};
    QCOMPARE(names, expected);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(hosts[i], QStringLiteral("host of ") + expected[i]);
    eraseProfile(QStringLiteral("A/B"));
    eraseProfile(QStringLiteral("/"));
    loaded.clear();
    QVERIFY(loadProfiles(loaded));
    names.clear();
    for (const VornServerData &p : loaded)
        names << p.ItemName;
    QCOMPARE(names, (QStringList{"50%2F", "Alpha", "zeta", "_under"}));
}

// A folder where the settings file should be: nothing can be saved.
void ServerProfilesTest::storeNotWritable()
{
    auto settings = openUserSettings();
    const QString file = settings->fileName();
    settings.reset();
    QVERIFY(QDir().mkpath(file));
    QString why;
    QVERIFY(!saveProfiles({fullProfile()}, &why));
    QCOMPARE(why, QStringLiteral("Error 1: Could not save the server profiles."));
}

void ServerProfilesTest::cipherRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("one letter") << "a";
    QTest::newRow("password") << "secret";
    QTest::newRow("repeated") << "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    QTest::newRow("unicode") << QStringLiteral("päßwörd ✓ 日本語 😀");
    QTest::newRow("blanks and controls") << QStringLiteral(" \t a\r\nb ");
    QTest::newRow("hex-looking") << "DEADBEEF";
    QTest::newRow("long") << QString(3000, QLatin1Char('x')) + QStringLiteral("ü");
}

void ServerProfilesTest::cipherRoundTrip()
{
    QFETCH(QString, text);
    const QString cipher = encryptText(text);
    QCOMPARE(decryptText(cipher), text);
    QCOMPARE(encryptText(text), cipher);
    for (QChar ch : cipher)
        QVERIFY(ch.unicode() >= 0x20 && ch.unicode() < 0x7F);
    if (!text.isEmpty())
        QVERIFY(cipher != text);
}

void ServerProfilesTest::flags()
{
    QCOMPARE(boolToStr(true), QStringLiteral("1"));
    QCOMPARE(boolToStr(false), QStringLiteral("0"));
    QVERIFY(strToBool(QStringLiteral("1")));
    for (const char *no : {"0", "", "true", " 1", "1 ", "01", "2"})
        QVERIFY2(!strToBool(QString::fromLatin1(no)), no);
}

// Where no keychain answers, passwords are kept enciphered in the settings
// file as before and read back from there; the user is told once a run, and
// the file is its owner's alone all the same.
void ServerProfilesTest::noKeychainKeepsTheOldStore()
{
    QVERIFY(saveProfiles({fullProfile()}));
    QCOMPARE(stored(QStringLiteral("Shop Site"), QStringLiteral("Password")), encryptText(fullProfile().Password));
    QVERIFY(!storedExists(QStringLiteral("Shop Site"), QStringLiteral("PasswordInKeychain")));
    QCOMPARE(keychain::notice(), QStringLiteral("The desktop's keychain did not answer: passwords are kept in the "
                                                "program's settings file, enciphered as before."));
    QCOMPARE(keychain::notice(), QString());

    ProxySettings = ProxyValues();
    ProxySettings.password = QStringLiteral("proxy pw");
    QVERIFY(saveProxy());
    ProxySettings = ProxyValues();
    QVERIFY(loadProxy());
    QCOMPARE(ProxySettings.password, QStringLiteral("proxy pw"));
    QList<VornServerData> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded[0].Password, fullProfile().Password);
    QCOMPARE(keychain::notice(), QString());

    const QString file = openUserSettings()->fileName();
    QCOMPARE(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A password a keychain holds stays there, and its profile says so, when no
// keychain answers in a run: the profile has no password meanwhile, and
// saving it then loses nothing.
void ServerProfilesTest::keychainEntryKeptWhenNoneAnswers()
{
    seed(QStringLiteral("Site"), {{QStringLiteral("ItemName"), QStringLiteral("Site")},
                                  {QStringLiteral("SavePassword"), QStringLiteral("1")},
                                  {QStringLiteral("Password"), QString()},
                                  {QStringLiteral("PasswordInKeychain"), QStringLiteral("1")}});
    QList<VornServerData> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded[0].Password, QString());
    QVERIFY(!keychain::notice().isEmpty());
    QVERIFY(saveProfiles(loaded));
    QCOMPARE(stored(QStringLiteral("Site"), QStringLiteral("PasswordInKeychain")), QStringLiteral("1"));
    // A password typed meanwhile is kept the old way.
    loaded[0].Password = QStringLiteral("typed");
    QVERIFY(saveProfiles(loaded));
    QCOMPARE(decryptText(stored(QStringLiteral("Site"), QStringLiteral("Password"))), QStringLiteral("typed"));
    QVERIFY(!storedExists(QStringLiteral("Site"), QStringLiteral("PasswordInKeychain")));
}

QTEST_MAIN(ServerProfilesTest)
#include "tst_serverprofiles.moc"
