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

// Each test below runs against a settings store in a temporary folder of its own, made by init(),
// so no test sees what another saved; the helpers read and write that store directly to check what
// the profile functions leave there.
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
    // QtTest calls each _data slot first to build a table of rows, then runs the slot of the same
    // name once per row, with QFETCH reading that row's columns.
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
    // Returns an empty text both for an empty value and for one that is not there; storedExists
    // tells the two apart, as savePasswordOff needs.
    QString stored(const QString &key, const QString &value);
    bool storedExists(const QString &key, const QString &value);

    // Replaced in every init(); resetting the pointer deletes the previous QTemporaryDir, which
    // removes its folder by default.
    std::unique_ptr<QTemporaryDir> config;
};

// XDG_CONFIG_HOME must be set before any openUserSettings call, so that the settings file lands in
// the new folder and not in the user's own configuration.
void ServerProfilesTest::init()
{
    config = std::make_unique<QTemporaryDir>();
    QVERIFY(config->isValid());
    qputenv("XDG_CONFIG_HOME", config->path().toUtf8());
    noDesktopKeychain(config->path());
    // Clears what the keychain code remembers from an earlier test, so that a test such as
    // noKeychainKeepsTheOldStore sees the notice as on a first save of the run.
    keychain::forgetAnswers();
}

void ServerProfilesTest::seed(const QString &key, const QList<QPair<QString, QString>> &values)
{
    auto settings = openUserSettings();
    // Stops the seeding if the settings file is not inside the temporary folder, so a test never
    // writes keys into a real configuration.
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

// Every field differs from its default, and the texts carry non-ASCII letters, blanks, quotes and
// a semicolon, so a round trip that drops or mangles any one field fails: port 2121 and timeout 95
// differ from the reader's 21 and 60, and passiveMode false differs from a new record's true.
static ServerProfile fullProfile()
{
    ServerProfile p;
    p.host = QStringLiteral("ftp.example.com");
    p.user = QStringLiteral("jörg");
    p.password = QStringLiteral("pä$$ wörd ✓ 日本");
    p.hostFolder = QStringLiteral("/public_html/chat");
    p.localFolder = QStringLiteral("/home/jörg/chat");
    p.comment = QStringLiteral("the shop's site; \"quoted\" = yes");
    p.name = QStringLiteral("Shop Site");
    p.port = 2121;
    p.protocol = 3;
    p.timeout = 95;
    p.anonymous = true;
    p.passiveMode = false;
    p.savePassword = true;
    p.secure = true;
    p.stayConnected = true;
    p.bookmarks = {QStringLiteral("/a"), QStringLiteral("/b c"), QStringLiteral("/ü")};
    return p;
}

void ServerProfilesTest::roundTripOfEveryField()
{
    // Only some fields are set here; the rest keep ServerProfile's defaults, so the round trip
    // also checks that default values come back unchanged.
    ServerProfile second;
    second.name = QStringLiteral("Other");
    second.host = QStringLiteral("10.1.2.3");
    second.port = 22;
    second.timeout = 5;
    second.protocol = 1;
    second.savePassword = true;
    second.password = QStringLiteral("x");
    const QList<ServerProfile> profiles{fullProfile(), second};
    QString why;
    QVERIFY(saveProfiles(profiles, &why));
    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded, &why));
    QCOMPARE(loaded.size(), 2);
    // The store lists keys in its own order; match by name.
    if (loaded[0].name != profiles[0].name)
        std::swap(loaded[0], loaded[1]);
    QVERIFY(loaded[0] == profiles[0]);
    QVERIFY(loaded[1] == profiles[1]);
    // A successful save and load leave why untouched.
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
    // fullProfile sets stayConnected to true, and that is the flag stored under UseNoop.
    QCOMPARE(stored(key, QStringLiteral("UseNoop")), QStringLiteral("1"));
    // Bookmarks are numbered from 0: the three of fullProfile go to Bookmark 0, 1 and 2, so "/b c"
    // is number 1 and there is no number 3.
    QCOMPARE(stored(key, QStringLiteral("Bookmark 1")), QStringLiteral("/b c"));
    QVERIFY(!storedExists(key, QStringLiteral("Bookmark 3")));
    const QString password = stored(key, QStringLiteral("Password"));
    // With no keychain answering, the password is kept in the settings file as encryptText gives
    // it.
    QCOMPARE(password, encryptText(fullProfile().password));
    QVERIFY(!password.contains(QLatin1String("w")));
}

void ServerProfilesTest::readerDefaults()
{
    // Only HostName is stored, and the key "k" is not taken as the name: with no ItemName the name
    // comes from the host.
    seed(QStringLiteral("k"), {{QStringLiteral("HostName"), QStringLiteral("host.example")}});
    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded.size(), 1);
    const ServerProfile &p = loaded[0];
    QCOMPARE(p.name, QStringLiteral("host.example"));
    QCOMPARE(p.port, 21);
    QCOMPARE(p.timeout, 60);
    QCOMPARE(p.protocol, 0);
    QVERIFY(!p.passiveMode); // a new record starts with it on, a stored one without the value has it off
    QVERIFY(ServerProfile().passiveMode);
    QVERIFY(!p.anonymous && !p.savePassword && !p.secure && !p.stayConnected);
    QVERIFY(p.password.isEmpty() && p.user.isEmpty() && p.bookmarks.isEmpty());
}

void ServerProfilesTest::noProfilesKey()
{
    QList<ServerProfile> loaded;
    // A fresh store has no profiles key at all; loading still succeeds and gives an empty list
    // rather than an error.
    QVERIFY(loadProfiles(loaded));
    QVERIFY(loaded.isEmpty());
}

void ServerProfilesTest::untitledNames()
{
    // Profiles with no name are saved under "Untitled N", N being their place in the list: a goes
    // to Untitled 0 and c to Untitled 2, while b has a name, so Untitled 1 holds nothing.
    ServerProfile a, b, c;
    b.name = QStringLiteral("Named");
    c.host = QStringLiteral("third.example");
    QVERIFY(saveProfiles({a, b, c}));
    QCOMPARE(stored(QStringLiteral("Untitled 0"), QStringLiteral("ItemName")), QString());
    QCOMPARE(stored(QStringLiteral("Untitled 2"), QStringLiteral("HostName")), QStringLiteral("third.example"));
    QVERIFY(!storedExists(QStringLiteral("Untitled 1"), QStringLiteral("HostName")));
    QList<ServerProfile> loaded;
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
    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded));
    // Reading stops at the first missing number: 0 and 1 are read, 2 is missing, so 3 is never
    // reached.
    QCOMPARE(loaded[0].bookmarks, QStringList({QStringLiteral("/zero"), QStringLiteral("/one")}));

    // Old values go up to the first gap; one past the gap stays untouched.
    loaded[0].bookmarks = {QStringLiteral("/new")};
    QVERIFY(saveProfiles(loaded));
    // Saving one bookmark writes number 0 and removes number 1, the last old one before the gap at
    // 2.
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
    // Rows spelling "port" check a number read in any case; the "itemname" row checks a text value
    // read in any case.
    const bool isPort = name.compare(QLatin1String("port"), Qt::CaseInsensitive) == 0;
    seed(QStringLiteral("k"), {{QStringLiteral("HostName"), QStringLiteral("h")}, {name, isPort ? "2121" : "Mine"}});
    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded.size(), 1);
    if (isPort)
        QCOMPARE(loaded[0].port, 2121);
    else
        QCOMPARE(loaded[0].name, QStringLiteral("Mine"));

    if (isPort) {
        // Without this the name would be "h", taken from the host, and the save would go to a new
        // key instead of back to "k".
        loaded[0].name = QStringLiteral("k");
        loaded[0].port = 990;
        QVERIFY(saveProfiles(loaded));
        auto settings = openUserSettings();
        const QStringList names = SettingsKey(*settings, profilesKeyPath).subKey(QStringLiteral("k")).valueNames();
        // Exactly one value of the key matches "port" in any case, and it keeps the spelling that
        // was seeded, so the save wrote over the old value instead of adding a second one.
        QCOMPARE(names.filter(QRegularExpression(QStringLiteral("^port$"), QRegularExpression::CaseInsensitiveOption)),
                 QStringList{name});
        QList<ServerProfile> again;
        QVERIFY(loadProfiles(again));
        QCOMPARE(again[0].port, 990);
    }
}

// Profile names that differ only in case share one key, as in the registry.
void ServerProfilesTest::keyNamesIgnoreCase()
{
    seed(QStringLiteral("my site"), {{QStringLiteral("HostName"), QStringLiteral("old.example")}});
    ServerProfile p;
    p.name = QStringLiteral("My Site");
    p.host = QStringLiteral("new.example");
    QVERIFY(saveProfiles({p}));
    auto settings = openUserSettings();
    // The key is found from a path in lower case with backslashes, and after saving "My Site" the
    // only subkey is still the seeded "my site", holding the new host.
    QCOMPARE(SettingsKey(*settings, QStringLiteral("software\\marrowind software\\internet\\profiles")).subKeys(),
             QStringList{QStringLiteral("my site")});
    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0].host, QStringLiteral("new.example"));
}

void ServerProfilesTest::savePasswordOff()
{
    ServerProfile p = fullProfile();
    p.savePassword = false;
    QVERIFY(saveProfiles({p}));
    // With savePasswordOff the Password value is still written, but empty.
    QVERIFY(storedExists(p.name, QStringLiteral("Password")));
    QCOMPARE(stored(p.name, QStringLiteral("Password")), QString());
    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded[0].password, QString());
}

void ServerProfilesTest::badNumberStopsReading_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Trailing letters, words and a hex prefix are all refused as numbers here.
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
    QList<ServerProfile> loaded;
    QString why;
    // Profiles load in the order of their names in capitals, so A is read, B fails on its value
    // and C is never read; the load reports failure yet keeps A in the list.
    QVERIFY(!loadProfiles(loaded, &why));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0].host, QStringLiteral("a"));
    QVERIFY2(why.contains(text), qPrintable(why));
}

// A key whose ItemName is not its own name is written back under the
// ItemName; the old key stays, so the next load has both.
void ServerProfilesTest::itemNameDiffersFromKey()
{
    seed(QStringLiteral("Old Key"),
         {{QStringLiteral("ItemName"), QStringLiteral("New Name")}, {QStringLiteral("HostName"), QStringLiteral("h")}});
    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded));
    QVERIFY(saveProfiles(loaded));
    QList<ServerProfile> again;
    QVERIFY(loadProfiles(again));
    // "Old Key" and "New Name" now both hold an ItemName of New Name, so both load under that
    // name.
    QCOMPARE(again.size(), 2);
    QCOMPARE(again[0].name, QStringLiteral("New Name"));
    QCOMPARE(again[1].name, QStringLiteral("New Name"));
}

void ServerProfilesTest::eraseOneProfile()
{
    ServerProfile a, b;
    a.name = QStringLiteral("Keep");
    b.name = QStringLiteral("Drop");
    b.bookmarks = {QStringLiteral("/x")};
    QVERIFY(saveProfiles({a, b}));
    // Erasing by the name in capitals still finds the key, and the whole key goes, its bookmarks
    // too.
    eraseProfile(QStringLiteral("DROP"));
    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0].name, QStringLiteral("Keep"));
    QVERIFY(!storedExists(QStringLiteral("Drop"), QStringLiteral("Bookmark 0")));
}

// Any character may stand in a profile's name, a slash too; profiles load in
// the order of their names in capitals.
void ServerProfilesTest::namesKeptWholeAndOrdered()
{
    QList<ServerProfile> saved;
    for (const char *name : {"zeta", "a/b", "_under", "50%2F", "/", "Alpha"}) {
        ServerProfile p;
        p.name = QString::fromLatin1(name);
        p.host = QStringLiteral("host of ") + p.name;
        // Set against the default on each profile, so the check below shows that the flag survives
        // for every name.
        p.passiveMode = false;
        saved << p;
    }
    QVERIFY(saveProfiles(saved));
    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded));
    QStringList names, hosts;
    for (const ServerProfile &p : loaded) {
        names << p.name;
        hosts << p.host;
        QVERIFY(!p.passiveMode);
    }
    // Compared in capitals: '/' (0x2F) comes before '5', "A/B" before "ALPHA" since '/' is below
    // 'L', and "_UNDER" last since '_' (0x5F) is above 'Z' (0x5A).
    const QStringList expected{"/", "50%2F", "a/b", "Alpha", "zeta", "_under"};
    QCOMPARE(names, expected);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(hosts[i], QStringLiteral("host of ") + expected[i]);
    // Erasing "A/B" and "/" removes just those two profiles; "50%2F" stays, so that name is not
    // taken for a slash.
    eraseProfile(QStringLiteral("A/B"));
    eraseProfile(QStringLiteral("/"));
    loaded.clear();
    QVERIFY(loadProfiles(loaded));
    names.clear();
    for (const ServerProfile &p : loaded)
        names << p.name;
    QCOMPARE(names, (QStringList{"50%2F", "Alpha", "zeta", "_under"}));
}

// A folder where the settings file should be: nothing can be saved.
void ServerProfilesTest::storeNotWritable()
{
    auto settings = openUserSettings();
    const QString file = settings->fileName();
    // The settings object is released before a folder takes the file's path, so none still holds
    // the file when the save is tried.
    settings.reset();
    QVERIFY(QDir().mkpath(file));
    QString why;
    QVERIFY(!saveProfiles({fullProfile()}, &why));
    // The save fails with this exact message in why.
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
    // The cipher is the same on every call for the same text, and each character of it is
    // printable ASCII from 0x20 to 0x7E, so it fits a plain text value.
    QCOMPARE(encryptText(text), cipher);
    for (QChar ch : cipher)
        QVERIFY(ch.unicode() >= 0x20 && ch.unicode() < 0x7F);
    // An empty text may encipher to itself; any other text must change.
    if (!text.isEmpty())
        QVERIFY(cipher != text);
}

void ServerProfilesTest::flags()
{
    QCOMPARE(boolToStr(true), QStringLiteral("1"));
    QCOMPARE(boolToStr(false), QStringLiteral("0"));
    QVERIFY(strToBool(QStringLiteral("1")));
    // Only the exact text "1" reads as true: "true", a padded "1", "01" and "2" are all false.
    for (const char *no : {"0", "", "true", " 1", "1 ", "01", "2"})
        QVERIFY2(!strToBool(QString::fromLatin1(no)), no);
}

// Where no keychain answers, passwords are kept enciphered in the settings
// file as before and read back from there; the user is told once a run, and
// the file is its owner's alone all the same.
void ServerProfilesTest::noKeychainKeepsTheOldStore()
{
    QVERIFY(saveProfiles({fullProfile()}));
    QCOMPARE(stored(QStringLiteral("Shop Site"), QStringLiteral("Password")), encryptText(fullProfile().password));
    // The keychain flag is not written when the password stays in the file.
    QVERIFY(!storedExists(QStringLiteral("Shop Site"), QStringLiteral("PasswordInKeychain")));
    QCOMPARE(keychain::notice(), QStringLiteral("The desktop's keychain did not answer: passwords are kept in the "
                                                "program's settings file, enciphered as before."));
    // The notice is handed out once; asking again gives an empty text.
    QCOMPARE(keychain::notice(), QString());

    proxySettings = ProxyValues();
    proxySettings.password = QStringLiteral("proxy pw");
    QVERIFY(saveProxy());
    proxySettings = ProxyValues();
    QVERIFY(loadProxy());
    QCOMPARE(proxySettings.password, QStringLiteral("proxy pw"));
    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded[0].password, fullProfile().password);
    // Saving and loading the proxy and the profiles afterwards brings no new notice.
    QCOMPARE(keychain::notice(), QString());

    const QString file = openUserSettings()->fileName();
    // Qt reports the current user's bits besides the owner's, so those are masked out; what
    // remains must be read and write for the owner only, with no bit for group or others.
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
    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded));
    // The password lives in a keychain that does not answer in this run, so the profile loads with
    // none.
    QCOMPARE(loaded[0].password, QString());
    QVERIFY(!keychain::notice().isEmpty());
    QVERIFY(saveProfiles(loaded));
    // Saving the empty password keeps the flag, so a later run that meets the keychain still reads
    // the entry.
    QCOMPARE(stored(QStringLiteral("Site"), QStringLiteral("PasswordInKeychain")), QStringLiteral("1"));
    // A password typed meanwhile is kept the old way.
    loaded[0].password = QStringLiteral("typed");
    QVERIFY(saveProfiles(loaded));
    QCOMPARE(decryptText(stored(QStringLiteral("Site"), QStringLiteral("Password"))), QStringLiteral("typed"));
    // Once the typed password is kept enciphered in the file, the flag is removed, so the keychain
    // entry is no longer consulted.
    QVERIFY(!storedExists(QStringLiteral("Site"), QStringLiteral("PasswordInKeychain")));
}

QTEST_MAIN(ServerProfilesTest)
#include "tst_serverprofiles.moc"
