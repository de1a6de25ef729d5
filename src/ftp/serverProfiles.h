#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One FTP server profile: where to connect, how to log in and which folders to
// start in. Profiles live in the user's settings store, one key per profile.
struct ServerProfile
{
    QString host;
    QString user;
    QString password;    // plain in memory; stored only when savePassword is set (see writePassword)
    QString hostFolder;  // "Initial Host Folder"
    QString localFolder; // "Initial Local Folder"
    QString comment;
    QString name; // the profile's name, unique among the profiles
    int port = 0;
    int protocol = 0; // 0 "FTP", 1 "SFTP", 2 "FTP + SSL", 3 "FTP + SSL + Data", 4 "FTP + SSL Implicit"
    int timeout = 0;  // seconds
    bool anonymous = false;
    bool passiveMode = true;
    bool savePassword = false;
    bool secure = false;        // shown as "SFTP" by the server manager
    bool stayConnected = false; // "Stay Connected"
    QStringList bookmarks;

    bool operator==(const ServerProfile &) const = default;
};

// The key that holds one subkey per profile, below the current user's root.
extern const QString profilesKeyPath;

// Reads every profile of the settings store and appends it to the list, in the
// order the store lists the keys. A port, time-out or protocol that is not a
// whole number stops the reading at that profile; the profiles read before it
// stay. Returns false when it stopped that way, with the reason in why.
bool loadProfiles(QList<ServerProfile> &profileList, QString *why = nullptr);

// Writes every profile under its name ("Untitled " and its position when it
// has none). Returns false when the store cannot be written, with
// saveProfilesError in why.
bool saveProfiles(const QList<ServerProfile> &profileList, QString *why = nullptr);
extern const QString saveProfilesError;

// Removes one profile's key with all its values.
void eraseProfile(const QString &itemName);

// A stored password, kept in the desktop's keychain under the key's path,
// with inKeychainName "1" and valueName empty. Where no keychain answers, it
// is kept enciphered in valueName, as earlier versions kept every password,
// and read back from there; such a password moves into the keychain the next
// time it is written while a keychain answers. An empty password removes the
// keychain's entry, except when the keychain did not answer in this run (the
// password could not even be read then, and stays where it is).
class SettingsKey;
QString readPassword(const SettingsKey &key, const QString &valueName, const QString &inKeychainName);
void writePassword(SettingsKey &key, const QString &valueName, const QString &inKeychainName, const QString &password);

// The enciphered form of a password in the settings store and back. Any text
// round-trips; the stored form is plain printable ASCII.
QString encryptText(const QString &text);
QString decryptText(const QString &text);

// "1" for true, "0" for false; only exactly "1" reads as true.
QString boolToStr(bool flag);
bool strToBool(const QString &text);
