/*
 * Gives the program a registry-like view of the user's settings: keys addressed by backslash paths
 * and looked up without regard to letter case. openUserSettings picks the backing store.
 * SettingsKey resolves its path once against the stored spelling, then maps value reads, writes
 * and deletions onto the stored names, so a different case reuses the existing entry instead of
 * adding one.
 */
#include "settingsKey.h"

#include <QCoreApplication>
#include <QStandardPaths>

std::unique_ptr<QSettings> openUserSettings()
{
#ifdef Q_OS_WIN
    // On Windows the store is the current user's registry hive, so the backslash paths name
    // registry keys below it.
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER"), QSettings::NativeFormat);
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettings>(folder + QStringLiteral("/Marrowind Software/Rivu Vivo.ini"),
                                       QSettings::IniFormat);
#endif
}

namespace {

QString findNoCase(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

QStringList groupsAt(QSettings &s, const QString &path)
{
    // The group is closed again before returning, so the shared QSettings is left at its top level
    // for the next call.
    s.beginGroup(path);
    QStringList groups = s.childGroups();
    s.endGroup();
    return groups;
}

} // namespace

SettingsKey::SettingsKey(QSettings &settings, const QString &path) : settings_(&settings)
{
    // Walk the path one name at a time, taking the stored spelling of each
    // existing key so that "software\marrowind software" finds the same key.
    QString resolved;
    const QStringList parts =
        QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString stored = findNoCase(groupsAt(settings, resolved), part);
        // Once a level is missing, its lower levels are missing too, so the rest of the path keeps
        // the spelling given.
        const QString name = stored.isEmpty() ? part : stored;
        resolved = resolved.isEmpty() ? name : resolved + QLatin1Char('/') + name;
    }
    path_ = resolved;
}

bool SettingsKey::exists() const
{
    settings_->beginGroup(path_);
    const bool any = !settings_->childKeys().isEmpty() || !settings_->childGroups().isEmpty();
    settings_->endGroup();
    return any;
}

QStringList SettingsKey::subKeys() const
{
    return groupsAt(*settings_, path_);
}

QStringList SettingsKey::valueNames() const
{
    settings_->beginGroup(path_);
    QStringList keys = settings_->childKeys();
    settings_->endGroup();
    return keys;
}

QString SettingsKey::storedValueName(const QString &name) const
{
    return findNoCase(valueNames(), name);
}

QString SettingsKey::storedSubKeyName(const QString &name) const
{
    return findNoCase(subKeys(), name);
}

QString SettingsKey::settingsPath(const QString &name) const
{
    return path_.isEmpty() ? name : path_ + QLatin1Char('/') + name;
}

bool SettingsKey::hasValue(const QString &name) const
{
    return !storedValueName(name).isEmpty();
}

QString SettingsKey::value(const QString &name, const QString &def) const
{
    const QString stored = storedValueName(name);
    if (stored.isEmpty())
        return def;
    return settings_->value(settingsPath(stored)).toString();
}

void SettingsKey::setValue(const QString &name, const QString &text)
{
    const QString stored = storedValueName(name);
    // Writing through the stored spelling keeps "Port" and "port" from becoming two values.
    settings_->setValue(settingsPath(stored.isEmpty() ? name : stored), text);
}

void SettingsKey::deleteValue(const QString &name)
{
    const QString stored = storedValueName(name);
    if (!stored.isEmpty())
        settings_->remove(settingsPath(stored));
}

bool SettingsKey::deleteSubKey(const QString &name)
{
    const QString stored = storedSubKeyName(name);
    if (stored.isEmpty())
        return false;
    settings_->remove(settingsPath(stored));
    return true;
}

SettingsKey SettingsKey::subKey(const QString &name) const
{
    return SettingsKey(*settings_, settingsPath(name));
}
