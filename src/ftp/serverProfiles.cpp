/*
 * Stores server profiles as subkeys of one settings key, with one value per field, and moves saved
 * passwords between the desktop keychain and an enciphered value. loadProfiles and saveProfiles
 * each open the user store and walk the profile keys through SettingsKey. They hand passwords to
 * readPassword and writePassword, which choose between the keychain and encryptText/decryptText by
 * the per-profile flag value. The keychain entry is addressed by the profile key's resolved path,
 * so eraseProfile must read that flag before the key is deleted.
 */
#include "serverProfiles.h"

#include "desktopKeychain.h"
#include "errors.h"
#include "settingsKey.h"

const QString profilesKeyPath = QStringLiteral("Software\\Marrowind Software\\Internet\\Profiles");

namespace {

// The fixed key every stored password is enciphered with.
const char cipherKey[] = "wlnqex731ukp(jz4.!tc9mvobe;hr&%26917ydw%^*?jzhtqkvm;oluc;pemxyfws";
// The literal's terminating zero is left out, so the key bytes are exactly the characters written,
// and keyByte cycles through them by position.
constexpr int cipherKeyLength = sizeof(cipherKey) - 1;
static_assert(cipherKeyLength == 65);

const QString bookmarkName = QStringLiteral("Bookmark ");
const QString passwordValue = QStringLiteral("Password");
// "1" when the profile's password is in the desktop's keychain, under the
// profile's key path; the Password value is then empty.
const QString inKeychainValue = QStringLiteral("PasswordInKeychain");

// A stored number: decimal only. Throws ConvertError when it is something else.
int readNumber(const SettingsKey &key, const QString &name, const QString &def)
{
    const QString text = key.value(name, def);
    bool ok = false;
    // The default applies only when no value of that name exists in any letter case. Surrounding
    // blanks are dropped, so " 21 " reads as 21, while "0x15", "21a" or a value stored as empty
    // text all throw.
    const int n = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return n;
}

// Each byte is mixed with the key byte at its position and with the previous
// enciphered byte, so equal characters do not give equal output.
quint8 keyByte(int i, quint8 previous)
{
    // Worked number: for the first byte, previous is the key length 65 and i is 0, so the second
    // operand is 65*31 = 2015, kept mod 256 as 223; with previous 200 and i 1 it is 6207 mod 256 =
    // 63.
    return quint8(cipherKey[i % cipherKeyLength]) ^ quint8(previous * 31 + i * 7);
}

} // namespace

QString readPassword(const SettingsKey &key, const QString &valueName, const QString &inKeychainName)
{
    // A missing flag, or anything but "1", means the password sits in the value; a missing value
    // decrypts to empty text.
    if (!strToBool(key.value(inKeychainName)))
        return decryptText(key.value(valueName));
    QString password;
    // The keychain read's result is not checked: the caller gets whatever read left in password,
    // which starts empty.
    keychain::read(key.path(), &password);
    return password;
}

void writePassword(SettingsKey &key, const QString &valueName, const QString &inKeychainName, const QString &password)
{
    const bool wasInKeychain = strToBool(key.value(inKeychainName));
    if (!password.isEmpty()) {
        // On success the enciphered copy is blanked and the flag is set; returning here keeps the
        // flag from the deleteValue at the end.
        if (keychain::store(key.path(), password) == keychain::Result::Done) {
            key.setValue(valueName, QString());
            key.setValue(inKeychainName, boolToStr(true));
            return;
        }
        // When the keychain refused or is absent, the password falls back to the enciphered value,
        // and the deleteValue below drops the flag, so readPassword will decrypt it.
        key.setValue(valueName, encryptText(password));
    } else if (wasInKeychain) {
        // No password to keep: the keychain's entry goes, unless the keychain
        // did not answer, so that a password could not even be read this run.
        if (!keychain::answering() || keychain::remove(key.path()) == keychain::Result::NoKeychain)
            return;
        key.setValue(valueName, QString());
    } else {
        key.setValue(valueName, QString());
    }
    // Reached on every path but a keychain store and the early return above, so the flag goes
    // whenever the password now sits in the value or nowhere.
    key.deleteValue(inKeychainName);
}

QString boolToStr(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

bool strToBool(const QString &text)
{
    return text == QLatin1String("1");
}

QString encryptText(const QString &text)
{
    // Works on UTF-8 bytes, giving two hex digits per byte: "é" is two bytes and becomes four
    // digits.
    const QByteArray plain = text.toUtf8();
    QByteArray out;
    out.reserve(plain.size());
    // decryptText must start from this same value, or its first byte comes out wrong.
    quint8 previous = quint8(cipherKeyLength);
    for (int i = 0; i < plain.size(); ++i) {
        const quint8 c = quint8(plain[i]) ^ keyByte(i, previous);
        out.append(char(c));
        previous = c;
    }
    return QString::fromLatin1(out.toHex().toUpper());
}

QString decryptText(const QString &text)
{
    // Anything that is not our hexadecimal form (a password typed into the
    // store by hand, say) is taken as it is.
    static const QString hexDigits = QStringLiteral("0123456789ABCDEFabcdef");
    if (text.size() % 2 != 0)
        return text;
    for (QChar ch : text)
        if (!hexDigits.contains(ch))
            return text;
    const QByteArray cipher = QByteArray::fromHex(text.toLatin1());
    QByteArray plain;
    plain.reserve(cipher.size());
    // This mirrors encryptText: previous is the enciphered byte just read, not the deciphered one,
    // so each key byte matches the one used when writing.
    quint8 previous = quint8(cipherKeyLength);
    for (int i = 0; i < cipher.size(); ++i) {
        const quint8 c = quint8(cipher[i]);
        plain.append(char(c ^ keyByte(i, previous)));
        previous = c;
    }
    return QString::fromUtf8(plain);
}

const QString saveProfilesError = QStringLiteral("Error 1: Could not save the server profiles.");

bool loadProfiles(QList<ServerProfile> &profileList, QString *why)
{
    auto settings = openUserSettings();
    const SettingsKey profiles(*settings, profilesKeyPath);
    // A store without the profiles key is not an error; the list stays as passed in.
    if (!profiles.exists())
        return true;
    // Profiles are appended, so a caller that wants only the stored profiles must pass an empty
    // list.
    for (const QString &name : profiles.subKeys()) {
        const SettingsKey key = profiles.subKey(name);
        ServerProfile p;
        try {
            p.host = key.value(QStringLiteral("HostName"));
            // ItemName falls back to the host only when the value is missing; an empty stored
            // ItemName stays empty.
            p.name = key.value(QStringLiteral("ItemName"), p.host);
            p.password = readPassword(key, passwordValue, inKeychainValue);
            p.hostFolder = key.value(QStringLiteral("HostDirName"));
            p.localFolder = key.value(QStringLiteral("LocalDirName"));
            p.user = key.value(QStringLiteral("Username"));
            p.comment = key.value(QStringLiteral("Comment"));
            p.anonymous = strToBool(key.value(QStringLiteral("Anonymous")));
            p.passiveMode = strToBool(key.value(QStringLiteral("PassiveMode")));
            p.savePassword = strToBool(key.value(QStringLiteral("SavePassword")));
            // Value names match without regard to case, so "port" finds the "Port" value that
            // saveProfiles writes.
            p.port = readNumber(key, QStringLiteral("port"), QStringLiteral("21"));
            p.timeout = readNumber(key, QStringLiteral("Timeout"), QStringLiteral("60"));
            p.stayConnected = strToBool(key.value(QStringLiteral("UseNoop")));
            p.secure = strToBool(key.value(QStringLiteral("Secure")));
            p.protocol = readNumber(key, QStringLiteral("Protocol"), QStringLiteral("0"));
        } catch (const ConvertError &e) {
            if (why)
                *why = e.text();
            return false;
        }
        // Bookmarks are read from 0 up to the first missing or empty one: with Bookmark 0, 1 and 3
        // stored, only the first two load.
        for (int i = 0;; ++i) {
            const QString bookmark = key.value(bookmarkName + QString::number(i));
            if (bookmark.isEmpty())
                break;
            p.bookmarks.append(bookmark);
        }
        profileList.append(p);
    }
    return true;
}

bool saveProfiles(const QList<ServerProfile> &profileList, QString *why)
{
    auto settings = openUserSettings();
    if (!settings->isWritable() || settings->status() != QSettings::NoError) {
        if (why)
            *why = saveProfilesError;
        return false;
    }
    SettingsKey profiles(*settings, profilesKeyPath);
    for (int i = 0; i < profileList.size(); ++i) {
        const ServerProfile &p = profileList[i];
        // An unnamed profile at position 2 goes to the key "Untitled 2". Two profiles with the
        // same name share one key, and the later one overwrites the earlier.
        const QString name = p.name.isEmpty() ? QStringLiteral("Untitled ") + QString::number(i) : p.name;
        SettingsKey key = profiles.subKey(name);

        // Old bookmarks go first, up to the first gap; values past a gap stay.
        for (int b = 0;; ++b) {
            const QString valueName = bookmarkName + QString::number(b);
            if (key.value(valueName).isEmpty())
                break;
            key.deleteValue(valueName);
        }

        key.setValue(QStringLiteral("ItemName"), p.name);
        key.setValue(QStringLiteral("HostName"), p.host);
        key.setValue(QStringLiteral("Username"), p.user);
        key.setValue(QStringLiteral("Port"), QString::number(p.port));
        key.setValue(QStringLiteral("Timeout"), QString::number(p.timeout));
        key.setValue(QStringLiteral("LocalDirName"), p.localFolder);
        key.setValue(QStringLiteral("HostDirName"), p.hostFolder);
        key.setValue(QStringLiteral("Anonymous"), boolToStr(p.anonymous));
        key.setValue(QStringLiteral("PassiveMode"), boolToStr(p.passiveMode));
        key.setValue(QStringLiteral("SavePassword"), boolToStr(p.savePassword));
        key.setValue(QStringLiteral("Secure"), boolToStr(p.secure));
        key.setValue(QStringLiteral("Comment"), p.comment);
        key.setValue(QStringLiteral("UseNoop"), boolToStr(p.stayConnected));
        key.setValue(QStringLiteral("Protocol"), QString::number(p.protocol));
        // A profile that does not save its password passes empty text, which clears the enciphered
        // value and, where the keychain answers, its entry.
        writePassword(key, passwordValue, inKeychainValue, p.savePassword ? p.password : QString());
        for (int b = 0; b < p.bookmarks.size(); ++b)
            key.setValue(bookmarkName + QString::number(b), p.bookmarks[b]);
    }
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        if (why)
            *why = saveProfilesError;
        return false;
    }
    return true;
}

void eraseProfile(const QString &itemName)
{
    auto settings = openUserSettings();
    SettingsKey profiles(*settings, profilesKeyPath);
    // The flag must be read before the key is deleted; afterwards nothing tells whether the
    // keychain holds an entry for this path.
    if (const SettingsKey key = profiles.subKey(itemName); strToBool(key.value(inKeychainValue)))
        keychain::remove(key.path());
    profiles.deleteSubKey(itemName);
    settings->sync();
}
