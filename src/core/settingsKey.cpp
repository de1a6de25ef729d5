#include "settingsKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The settings file holds the server profiles, and their passwords where no
// keychain answers: only its owner may read or write it (mode 0600). A file
// that does not exist yet is made that way before the first value goes in;
// the store rewrites it whole each time, keeping its mode.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions othersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;

// An existing file, written by an earlier version, is taken back from the others.
void keepFromOthers(const QString &file)
{
    const QFileInfo info(file);
    if (info.isFile() && (info.permissions() & othersMay))
        QFile::setPermissions(file, ownerOnly);
}

void makePrivateFile(const QSettings &settings)
{
    if (settings.format() != QSettings::IniFormat)
        return;
    const QString file = settings.fileName();
    if (file.isEmpty() || QFileInfo::exists(file))
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile made(file);
    if (made.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        made.close();
}

} // namespace

std::unique_ptr<QSettings> openUserSettings()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER"), QSettings::NativeFormat);
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString file = folder + QStringLiteral("/Marrowind Software/Rivu Vivo.ini");
    keepFromOthers(file);
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
#endif
}

namespace {

// QSettings always splits key names at '/', where the registry allows it inside
// a name. Names are therefore stored with '%' and '/' written as "%25" and
// "%2F", and shown decoded.
QString encodeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            out += QLatin1String("%2F");
        else
            out += c;
    }
    return out;
}

QString decodeName(const QString &stored)
{
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QStringView rest = QStringView(stored).mid(i, 3);
        if (rest.compare(QLatin1String("%25"), Qt::CaseInsensitive) == 0) {
            out += QLatin1Char('%');
            i += 2;
        } else if (rest.compare(QLatin1String("%2F"), Qt::CaseInsensitive) == 0) {
            out += QLatin1Char('/');
            i += 2;
        } else {
            out += stored.at(i);
        }
    }
    return out;
}

QStringList decodeNames(const QStringList &stored)
{
    QStringList names;
    names.reserve(stored.size());
    for (const QString &n : stored)
        names << decodeName(n);
    return names;
}

// The stored (encoded) spelling of a name among stored names, or empty text.
QString findNoCase(const QStringList &stored, const QString &name)
{
    for (const QString &n : stored)
        if (decodeName(n).compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

QStringList groupsAt(QSettings &s, const QString &path)
{
    s.beginGroup(path);
    QStringList groups = s.childGroups();
    s.endGroup();
    return groups;
}

// The registry lists subkeys in the order of their names in capitals.
void sortNoCase(QStringList &names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.toUpper() < b.toUpper(); });
}

} // namespace

SettingsKey::SettingsKey(QSettings &settings, const QString &path) : settings_(&settings)
{
    for (const QString &part : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        descend(part);
}

void SettingsKey::descend(const QString &name)
{
    // Take the stored spelling of an existing key, so that
    // "software\marrowind software" finds the same key.
    const QString stored = findNoCase(groupsAt(*settings_, path_), name);
    const QString level = stored.isEmpty() ? encodeName(name) : stored;
    path_ = path_.isEmpty() ? level : path_ + QLatin1Char('/') + level;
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
    QStringList names = decodeNames(groupsAt(*settings_, path_));
    sortNoCase(names);
    return names;
}

QStringList SettingsKey::storedValueNames() const
{
    settings_->beginGroup(path_);
    QStringList keys = settings_->childKeys();
    settings_->endGroup();
    return keys;
}

QStringList SettingsKey::valueNames() const
{
    return decodeNames(storedValueNames());
}

QString SettingsKey::storedValueName(const QString &name) const
{
    return findNoCase(storedValueNames(), name);
}

QString SettingsKey::storedSubKeyName(const QString &name) const
{
    return findNoCase(groupsAt(*settings_, path_), name);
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
    makePrivateFile(*settings_);
    const QString stored = storedValueName(name);
    settings_->setValue(settingsPath(stored.isEmpty() ? encodeName(name) : stored), text);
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
    // As in the registry, a backslash in the name reaches a deeper key.
    SettingsKey key = *this;
    for (const QString &part : name.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        key.descend(part);
    return key;
}
