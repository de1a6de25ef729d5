#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

// The current user's settings store: the registry of the current user on
// Windows, one INI file in the user's configuration folder elsewhere, which
// only its owner may read or write (mode 0600, also for a file an earlier
// version left readable to others). Key paths are written as in the registry
// ("Software\Marrowind Software\...").
std::unique_ptr<QSettings> openUserSettings();

// One key of the user's settings store, with the registry's rules on every
// platform: key and value names match without regard to case, a name keeps
// the spelling it was first written with, a backslash separates key levels
// while any other character (a slash too) belongs to the name, and subkeys
// are listed in the order of their names in capitals.
class SettingsKey
{
public:
    SettingsKey(QSettings &settings, const QString &path);

    // True when the key holds any value or subkey.
    bool exists() const;
    QString path() const { return path_; }

    QStringList subKeys() const;
    QStringList valueNames() const;
    bool hasValue(const QString &name) const;
    QString value(const QString &name, const QString &def = QString()) const;
    // Sets a value; a settings file that does not exist yet is made for its
    // owner alone first.
    void setValue(const QString &name, const QString &text);
    void deleteValue(const QString &name);
    // Removes a subkey with all its values and subkeys; false when there is none.
    bool deleteSubKey(const QString &name);
    SettingsKey subKey(const QString &name) const;

private:
    // The stored spelling of a value name, or empty text when there is none.
    QString storedValueName(const QString &name) const;
    QStringList storedValueNames() const;
    // Moves one key level down, to the named subkey.
    void descend(const QString &name);
    QString storedSubKeyName(const QString &name) const;
    QString settingsPath(const QString &name) const;

    QSettings *settings_;
    QString path_; // the resolved path, '/' separated, stored (encoded) spelling
};
