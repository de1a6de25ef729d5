/*
 * Remembers two things in their own settings keys: for each chat file, the host and server folder
 * of its last upload, and the last site profile used. Every call opens the store, and the writers
 * sync it before returning.
 */
#include "uploadFolders.h"

#include "settingsKey.h"

#include <QDir>

namespace {
const QString chatFoldersPath = QStringLiteral("Software\\Marrowind Software\\Internet\\Chat Folders");
const QString mySitesPath = QStringLiteral("Software\\Marrowind Software\\Internet\\My Sites");

// One key per chat, named by the chat file's path written with forward
// slashes: a backslash would separate key levels.
QString chatKeyName(const QString &chatFile)
{
    // The path is cleaned first, so "a/./b/../c.chat" and "a/c.chat" name the same key; through
    // SettingsKey::subKey each part becomes a nested level.
    return QDir::fromNativeSeparators(QDir::cleanPath(chatFile));
}
} // namespace

void rememberUploadFolder(const QString &chatFile, const QString &host, const QString &folder)
{
    if (chatFile.isEmpty() || folder.isEmpty())
        return;
    const auto settings = openUserSettings();
    SettingsKey key = SettingsKey(*settings, chatFoldersPath).subKey(chatKeyName(chatFile));
    key.setValue(QStringLiteral("Host"), host.trimmed());
    key.setValue(QStringLiteral("Folder"), folder);
    settings->sync();
}

QString rememberedUploadFolder(const QString &chatFile, const QString &host)
{
    if (chatFile.isEmpty())
        return QString();
    const auto settings = openUserSettings();
    const SettingsKey chats(*settings, chatFoldersPath);
    if (!chats.exists())
        return QString();
    const SettingsKey key = chats.subKey(chatKeyName(chatFile));
    // The folder is returned only for the same host, compared without regard to case and to blanks
    // around the asked host; a missing Host value matches only a blank host.
    if (key.value(QStringLiteral("Host")).compare(host.trimmed(), Qt::CaseInsensitive) != 0)
        return QString();
    return key.value(QStringLiteral("Folder"));
}

void rememberLastSite(const QString &itemName)
{
    const auto settings = openUserSettings();
    SettingsKey(*settings, mySitesPath).setValue(QStringLiteral("Last Used"), itemName);
    settings->sync();
}

QString lastSite()
{
    const auto settings = openUserSettings();
    return SettingsKey(*settings, mySitesPath).value(QStringLiteral("Last Used"));
}
