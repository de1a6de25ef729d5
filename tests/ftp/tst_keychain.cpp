// The passwords of the server profiles and of the proxy in the desktop's
// keychain. Runs inside keychainSession.sh: a D-Bus session of its own with
// gnome-keyring's Secret Service, read back here with its own tool
// (secret-tool). The settings file holds no password and is its owner's
// alone; a profile saved the old way still connects and moves into the
// keychain at its next save.

#include "desktopKeychain.h"
#include "ftpTransfer.h"
#include "loopbackServer.h"
#include "proxySettings.h"
#include "serverProfiles.h"
#include "settingsKey.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

namespace {

const QString profilesPath = QStringLiteral("Software/Marrowind Software/Internet/Profiles/");
const QString proxyPath = QStringLiteral("Software/Marrowind Software/Internet/Proxy");

const QString none = QStringLiteral("(no entry)");

// The keychain's entry for a key as its own tool reads it, or none.
QString inKeychain(const QString &key)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                               QStringLiteral("Marrowind Rivu Vivo"), QStringLiteral("user"), key});
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return none;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QString settingsFile()
{
    return openUserSettings()->fileName();
}

QByteArray settingsBytes()
{
    QFile f(settingsFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no settings file>");
}

int fileMode(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// A value as the settings file holds it.
QString stored(const QString &path)
{
    return openUserSettings()->value(path).toString();
}

ServerProfile profile(const QString &name, const QString &password, bool save = true)
{
    ServerProfile p;
    p.name = name;
    p.host = QStringLiteral("127.0.0.1");
    p.user = QStringLiteral("user");
    p.password = password;
    p.port = 21;
    p.timeout = 15;
    p.savePassword = save;
    return p;
}

// Connects to the server with what the profile holds, as the upload window
// does; empty text when the server let us in.
QString connectWith(const ServerProfile &p)
{
    FtpTransfer t;
    t.host = p.host;
    t.login = p.user;
    t.password = p.password;
    t.port = p.port;
    t.protocol = p.protocol;
    t.timeout = p.timeout;
    try {
        t.connectToHost();
    } catch (const FtpError &e) {
        return QStringLiteral("connect failed: %1 %2").arg(e.code()).arg(e.text());
    }
    const bool in = t.connectionState() != 0;
    t.disconnectFromHost();
    return in ? QString() : QStringLiteral("not connected");
}

} // namespace

class KeychainTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void passwordsLiveInTheKeychain();
    void oldProfileConnectsAndMoves();
    void proxyPasswordInTheKeychain();
    void droppedPasswordLeavesTheKeychain();

private:
    std::unique_ptr<QTemporaryDir> config;
};

void KeychainTest::initTestCase()
{
    // This test is meant to meet a keychain: none answering is a failure.
    QCOMPARE(keychain::store(QStringLiteral("probe"), QStringLiteral("x")), keychain::Result::Done);
    QCOMPARE(inKeychain(QStringLiteral("probe")), QStringLiteral("x"));
    QCOMPARE(keychain::remove(QStringLiteral("probe")), keychain::Result::Done);
    QCOMPARE(inKeychain(QStringLiteral("probe")), none);
}

void KeychainTest::init()
{
    config = std::make_unique<QTemporaryDir>();
    QVERIFY(config->isValid());
    qputenv("XDG_CONFIG_HOME", config->path().toUtf8());
    QVERIFY(settingsFile().startsWith(config->path()));
}

void KeychainTest::passwordsLiveInTheKeychain()
{
    const QString password = QStringLiteral("Pw-4711 wörd ✓");
    const QList<ServerProfile> profiles{profile(QStringLiteral("Shop Site"), password),
                                        profile(QStringLiteral("Not Kept"), QStringLiteral("Unsaved-0815"), false)};
    QVERIFY(saveProfiles(profiles));

    const QByteArray file = settingsBytes();
    for (const char *part : {"4711", "0815"})
        QVERIFY2(!file.contains(part), file.constData());
    QVERIFY(!file.contains(encryptText(password).toLatin1()));
    QCOMPARE(stored(profilesPath + QStringLiteral("Shop Site/Password")), QString());
    QCOMPARE(stored(profilesPath + QStringLiteral("Shop Site/PasswordInKeychain")), QStringLiteral("1"));
    QCOMPARE(fileMode(settingsFile()), 0600);
    QCOMPARE(inKeychain(profilesPath + QStringLiteral("Shop Site")), password);
    QCOMPARE(inKeychain(profilesPath + QStringLiteral("Not Kept")), none);

    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded.size(), 2);
    if (loaded[0].name != profiles[0].name)
        std::swap(loaded[0], loaded[1]);
    QVERIFY(loaded[0] == profiles[0]);
    QCOMPARE(loaded[1].password, QString());
    QCOMPARE(keychain::notice(), QString());
}

void KeychainTest::oldProfileConnectsAndMoves()
{
    QTemporaryDir root;
    LoopbackServer server(QStringLiteral("ftp"), root.path());
    QVERIFY2(server.ready(), qPrintable(server.errors()));
    // As an earlier version left it: the password enciphered in a file others may read.
    const QString old = encryptText(QStringLiteral("secret"));
    {
        auto settings = openUserSettings();
        const QString key = profilesPath + QStringLiteral("Old Site/");
        settings->setValue(key + QStringLiteral("ItemName"), QStringLiteral("Old Site"));
        settings->setValue(key + QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        settings->setValue(key + QStringLiteral("Username"), QStringLiteral("user"));
        settings->setValue(key + QStringLiteral("Port"), QString::number(server.port()));
        settings->setValue(key + QStringLiteral("Timeout"), QStringLiteral("15"));
        settings->setValue(key + QStringLiteral("SavePassword"), QStringLiteral("1"));
        settings->setValue(key + QStringLiteral("Password"), old);
    }
    const QString file = settingsFile();
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther));
    QCOMPARE(fileMode(file), 0644);

    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0].password, QStringLiteral("secret"));
    const QString first = connectWith(loaded[0]);
    QVERIFY2(first.isEmpty(), qPrintable(first + QLatin1Char(' ') + server.errors()));

    // The next save moves it.
    QVERIFY(saveProfiles(loaded));
    QVERIFY2(!settingsBytes().contains(old.toLatin1()), settingsBytes().constData());
    QCOMPARE(stored(profilesPath + QStringLiteral("Old Site/Password")), QString());
    QCOMPARE(inKeychain(profilesPath + QStringLiteral("Old Site")), QStringLiteral("secret"));
    QCOMPARE(fileMode(file), 0600);
    QList<ServerProfile> again;
    QVERIFY(loadProfiles(again));
    QCOMPARE(again, loaded);
    const QString second = connectWith(again[0]);
    QVERIFY2(second.isEmpty(), qPrintable(second + QLatin1Char(' ') + server.errors()));
}

void KeychainTest::proxyPasswordInTheKeychain()
{
    // Saved the old way first, then as this version saves it.
    const QString old = encryptText(QStringLiteral("proxy-0815"));
    openUserSettings()->setValue(proxyPath + QStringLiteral("/proxypassword"), old);
    proxySettings = ProxyValues();
    QVERIFY(loadProxy());
    QCOMPARE(proxySettings.password, QStringLiteral("proxy-0815"));

    proxySettings.hostName = QStringLiteral("127.0.0.1");
    proxySettings.login = QStringLiteral("ann");
    QVERIFY(saveProxy());
    const QByteArray file = settingsBytes();
    QVERIFY2(!file.contains("0815") && !file.contains(old.toLatin1()), file.constData());
    QCOMPARE(stored(proxyPath + QStringLiteral("/proxylogin")), QStringLiteral("ann"));
    QCOMPARE(inKeychain(proxyPath), QStringLiteral("proxy-0815"));
    QCOMPARE(fileMode(settingsFile()), 0600);

    proxySettings = ProxyValues();
    QVERIFY(loadProxy());
    QCOMPARE(proxySettings.password, QStringLiteral("proxy-0815"));
    QCOMPARE(proxySettings.login, QStringLiteral("ann"));
}

// A password the user no longer keeps, or a profile erased, leaves nothing
// behind in the keychain.
void KeychainTest::droppedPasswordLeavesTheKeychain()
{
    const QString key = profilesPath + QStringLiteral("Site");
    ServerProfile p = profile(QStringLiteral("Site"), QStringLiteral("pw-1"));
    QVERIFY(saveProfiles({p}));
    QCOMPARE(inKeychain(key), QStringLiteral("pw-1"));
    p.savePassword = false;
    QVERIFY(saveProfiles({p}));
    QCOMPARE(inKeychain(key), none);
    QCOMPARE(stored(key + QStringLiteral("/PasswordInKeychain")), QString());

    p.savePassword = true;
    QVERIFY(saveProfiles({p}));
    QCOMPARE(inKeychain(key), QStringLiteral("pw-1"));
    eraseProfile(QStringLiteral("SITE"));
    QCOMPARE(inKeychain(key), none);
    QList<ServerProfile> loaded;
    QVERIFY(loadProfiles(loaded));
    QVERIFY(loaded.isEmpty());
}

QTEST_MAIN(KeychainTest)
#include "tst_keychain.moc"
