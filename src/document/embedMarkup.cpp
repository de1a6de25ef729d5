/*
 * Builds the page markup (object and embed elements) that shows the chat movie and the operator
 * console, and keeps the chat movie's markup cached on the design. urlValue encodes each value
 * before it goes into an attribute or a movie-variable list. movieObject and consoleObject
 * assemble the markup from shared pieces. ChatDesign::embedSnippet rebuilds its cached text only
 * when one of its inputs has changed.
 */
#include "embedMarkup.h"

#include "chatDesign.h"

#include <QStringList>
#include <QUrl>

namespace {
// The movie markup's lines are joined with this, and the console markup has one such break between
// its parameters.
const QString crlf = QStringLiteral("\r\n");
// Where a browser without the player is sent: the installer cabinet and the download page.
const QString playerDownloadHost = QStringLiteral("download.macromedia.com");
const QString playerWebHost = QStringLiteral("www.macromedia.com");
const QString objectStart = QStringLiteral("<object classid=\"clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\"");
// Built once, during static initialization, from the host constant above; both kinds of markup
// share it and objectStart.
const QString codebase = QStringLiteral("codebase=\"http://%1/pub/shockwave/cabs/flash/swflash.cab#version=7,0,0,0\"")
                             .arg(playerDownloadHost);
const QString pluginsPage = QStringLiteral("pluginspage=\"http://%1/go/getflashplayer\"").arg(playerWebHost);
} // namespace

namespace embedMarkup {

QString urlValue(const QString &s)
{
    // "/:" join the unreserved characters that toPercentEncoding leaves alone, so paths and
    // schemes stay readable; "my chat.swf" becomes "my%20chat.swf".
    return QString::fromLatin1(QUrl::toPercentEncoding(s, "/:"));
}

QString movieObject(const QString &w, const QString &h, const QString &movieRef, bool preview)
{
    // Encoded once, then used in both the movie param and the embed src.
    const QString movie = urlValue(movieRef);
    QStringList lines;
    lines << objectStart << QLatin1Char(' ') + codebase
          << QStringLiteral(" width=\"%1\" height=\"%2\" id=\"Marrowind\" align=\"middle\">").arg(w, h)
          << QStringLiteral("<param name=\"movie\" value=\"%1\"/>").arg(movie)
          << QStringLiteral("<param name=\"quality\" value=\"high\" />");
    // Preview puts the placeholder in the param list and, through %2, in the embed element;
    // otherwise %2 is replaced by nothing.
    if (preview)
        lines << QStringLiteral("<param name=\"FlashVars\" VALUE=\"FLASHVAR\"/>");
    lines << QStringLiteral("<param name=\"scale\" value=\"noscale\" />")
          << QStringLiteral("<param name=\"salign\" value=\"lt\" />")
          << QStringLiteral("<param name=\"bgcolor\" value=\"#ffffff\" />")
          << QStringLiteral("<embed src=\"%1\"%2 quality=\"high\" bgcolor=\"#ffffff\" width=\"%3\" height=\"%4\"")
                 .arg(movie, preview ? QStringLiteral(" FlashVars=\"FLASHVAR\"") : QString(), w, h)
          << QStringLiteral(" name=\"Marrowind\" scale=\"noscale\" salign=\"lt\" align=\"middle\" "
                            "type=\"application/x-shockwave-flash\"")
          << QLatin1Char(' ') + pluginsPage + QStringLiteral(" /></object>");
    // No line break follows the last line.
    return lines.join(crlf);
}

QString consoleObject(const QString &vars)
{
    const QString &v = vars;
    // vars goes in unencoded, so callers encode its values; it appears in both the param and the
    // embed.
    return objectStart + QLatin1Char(' ') + codebase +
           QStringLiteral(" width=\"550\" height=\"400\" id=\"admin\" align=\"middle\">"
                          "<param name=\"allowScriptAccess\" value=\"sameDomain\" />"
                          "<param name=\"movie\" value=\"admin.swf\" />"
                          "<param name=\"FlashVars\" VALUE=\"%1\"/>")
               .arg(v) +
           crlf +
           QStringLiteral("<param name=\"quality\" value=\"high\" /><param name=\"bgcolor\" value=\"#ffffff\" />"
                          "<embed src=\"admin.swf\" FlashVars=\"%1\" quality=\"high\" bgcolor=\"#ffffff\" "
                          "width=\"550\" height=\"400\" name=\"admin\" align=\"middle\" "
                          "allowScriptAccess=\"sameDomain\" type=\"application/x-shockwave-flash\" ")
               .arg(v) +
           pluginsPage + QStringLiteral(" /></object>");
}

} // namespace embedMarkup

const QString &ChatDesign::embedSnippet(const QString &movieRef, bool preview)
{
    // The height includes the status strip: height 300 and strip 20 give "320".
    const QString w = QString::number(width());
    const QString h = QString::number(height() + statusStripHeight);
    const int variant = preview ? 1 : 0;
    // An empty cache always forces a build; the returned reference stays valid until a later call
    // rebuilds the cache.
    if (snippet.text.isEmpty() || w != snippet.width || h != snippet.height || movieRef != snippet.movie ||
        variant != snippet.variant)
        snippet = {embedMarkup::movieObject(w, h, movieRef, preview), w, h, movieRef, variant};
    return snippet.text;
}

QString ChatDesign::consoleObject() const
{
    // The script URL, encoded, is the console's only movie variable.
    return embedMarkup::consoleObject(QStringLiteral("phppath=") + embedMarkup::urlValue(scriptUrl));
}
