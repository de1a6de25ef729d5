// The HTML that embeds the chat movie and the operator console.
#include "flashDoc.h"
#include "textfile.h"

#include <QUrl>

namespace {
const QString crlf = QStringLiteral("\r\n");
// Where a browser without the player is sent: the installer cabinet and the download page.
const QString playerDownloadHost = QStringLiteral("download.macromedia.com");
const QString playerWebHost = QStringLiteral("www.macromedia.com");
const QString objectStart = QStringLiteral("<object classid=\"clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\"");
const QString codebase =
    QStringLiteral("codebase=\"http://%1/pub/shockwave/cabs/flash/swflash.cab#version=7,0,0,0\"").arg(playerDownloadHost);
const QString pluginsPage = QStringLiteral("pluginspage=\"http://%1/go/getflashplayer\"").arg(playerWebHost);

// A value inside a URL or a movie-variable list: letters, digits and . / : - _ ~
// stay as they are, every other character is percent-encoded (as UTF-8), so
// the movie receives exactly the value and nothing breaks the list, the
// attribute or the page.
QString urlValue(const QString &s)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(s, "/:"));
}

QString movieVars(const QString &phpPath, const QString &user, const QString &pass)
{
    return QStringLiteral("phppath=") + urlValue(phpPath) + QStringLiteral("&") + QStringLiteral("phpuser=") +
           urlValue(user) + QStringLiteral("&phppass=") + urlValue(pass);
}

// The lines of the embed snippet; the preview variant passes the movie
// variables placeholder as well.
QString snippet(const QString &w, const QString &h, const QString &movieRef, bool preview)
{
    const QString movie = urlValue(movieRef);
    QStringList lines;
    lines << objectStart << QLatin1Char(' ') + codebase
          << QStringLiteral(" width=\"%1\" height=\"%2\" id=\"Marrowind\" align=\"middle\">").arg(w, h)
          << QStringLiteral("<param name=\"movie\" value=\"%1\"/>").arg(movie)
          << QStringLiteral("<param name=\"quality\" value=\"high\" />");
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
    return lines.join(crlf);
}

// The operator console: the object markup around a movie-variable list.
QString adminObject(const QString &vars)
{
    const QString &v = vars;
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
} // namespace

QString FflashMovie::buildPage(const QString &movie, bool preview)
{
    const QString w = QString::number(width());
    const QString h = QString::number(height() + 16);
    const int variant = preview ? 1 : 0;
    if (!keptPage.isEmpty() && w == keptWidth && h == keptHeight && movie == keptMovie && variant == keptVariant)
        return keptPage;
    keptSnippet = snippet(w, h, movie, preview);
    QStringList lines;
    lines << QStringLiteral("<html>")
          << QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\" />"
                            "</head>")
          << QStringLiteral("<body bgcolor=\"#FFFFFF\"><p align=\"center\"></br>") << QString() << QString()
          << QString() << QString()
          << QStringLiteral("<!-- Here is the HTML that you need to copy and paste into your page -->") << keptSnippet
          << QString() << QString() << QString() << QString() << QStringLiteral("</p></body></html>");
    keptPage = lines.join(crlf);
    keptWidth = w;
    keptHeight = h;
    keptMovie = movie;
    keptVariant = variant;
    return keptPage;
}

QString FflashMovie::getHTML(const QString &movie)
{
    return buildPage(movie, false);
}

QString FflashMovie::getPreviewHTML(const QString &movie)
{
    return buildPage(movie, true);
}

QString FflashMovie::getAdminObject() const
{
    return adminObject(QStringLiteral("phppath=") + urlValue(phpPath));
}

void FflashMovie::writeAdminPage(const QString &path) const
{
    const QString page = QStringLiteral("<html><body bgcolor=\"#C0C0C0\"><p align=\"center\">") +
                         adminObject(movieVars(phpPath, adminUser, adminPass)) +
                         QStringLiteral("</p></body></html>");
    writeTextFile(path, page);
}
