/*
 * Finds, reads and inserts the light chat script, and keeps the user's one choice of whether it is
 * published. withLightChat places the tag built by lightChatScriptTag into a page. The choice sits
 * under one key of the user's settings store, read by lightChatPublished and written by
 * setLightChatPublished.
 */
#include "lightChat.h"

#include "programFolder.h"
#include "settingsKey.h"

#include <QFile>

namespace {
const QString publishKeyPath = QStringLiteral("Software\\Marrowind Software\\Marrowind Quorvane\\Publish");
const QString lightChatValue = QStringLiteral("LightChat");
} // namespace

QString lightChatScriptPath()
{
    return appDir + QStringLiteral("lightchat/rivuchat.js");
}

QString lightChatScriptTag(const QString &address)
{
    QString a = address;
    // The ampersand is escaped before the quote so the ampersand inside "&quot;" is not escaped
    // again: a?x=1&y="2" becomes a?x=1&amp;y=&quot;2&quot;.
    a.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return QStringLiteral("<script src=\"%1\"></script>").arg(a);
}

QString withLightChat(const QString &page, const QString &address)
{
    const QString tag = lightChatScriptTag(address);
    // The head's end wins over the body's, and the first match in either spelling case is used; a
    // page with neither gets the tag appended.
    for (const QLatin1String end : {QLatin1String("</head>"), QLatin1String("</body>")}) {
        const qsizetype at = page.indexOf(end, 0, Qt::CaseInsensitive);
        if (at >= 0)
            return QString(page).insert(at, tag);
    }
    return page + tag;
}

QString lightChatScript()
{
    QFile f(lightChatScriptPath());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // The script's own text is ASCII; read as UTF-8 all the same.
    return QString::fromUtf8(f.readAll());
}

bool lightChatPublished()
{
    const auto settings = openUserSettings();
    // Only a stored "0" turns the light chat off; any other value leaves it on.
    return SettingsKey(*settings, publishKeyPath).value(lightChatValue) != QLatin1String("0");
}

void setLightChatPublished(bool on)
{
    const auto settings = openUserSettings();
    SettingsKey(*settings, publishKeyPath).setValue(lightChatValue, on ? QStringLiteral("1") : QStringLiteral("0"));
    // Synced at once, so the choice is stored before the next publish reads it.
    settings->sync();
}

QStringList lightChatScriptNames()
{
    return {QStringLiteral("rivuchat.js"), QStringLiteral("rivudesk.js")};
}

QString publishedLightChatAddress()
{
    return QLatin1String(lightChatFolder) + QStringLiteral("/rivuchat.js");
}
