// The HTML pages that embed the chat movie and the operator console.
#include "embed.h"

#include "embedMarkup.h"
#include "flashDoc.h"
#include "textfile.h"

#include <QStringList>

namespace {
const QString crlf = QStringLiteral("\r\n");

QString movieVars(const QString &phpPath, const QString &user, const QString &pass)
{
    using embedMarkup::urlValue;
    return QStringLiteral("phppath=") + urlValue(phpPath) + QStringLiteral("&") + QStringLiteral("phpuser=") +
           urlValue(user) + QStringLiteral("&phppass=") + urlValue(pass);
}

QString buildPage(FflashMovie &movie, const QString &movieRef, bool preview)
{
    QStringList lines;
    lines << QStringLiteral("<html>")
          << QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\" />"
                            "</head>")
          << QStringLiteral("<body bgcolor=\"#FFFFFF\"><p align=\"center\"></br>") << QString() << QString()
          << QString() << QString()
          << QStringLiteral("<!-- Here is the HTML that you need to copy and paste into your page -->")
          << movie.embedSnippet(movieRef, preview) << QString() << QString() << QString() << QString()
          << QStringLiteral("</p></body></html>");
    return lines.join(crlf);
}
} // namespace

QString getHTML(FflashMovie &movie, const QString &movieRef)
{
    return buildPage(movie, movieRef, false);
}

QString getPreviewHTML(FflashMovie &movie, const QString &movieRef)
{
    return buildPage(movie, movieRef, true);
}

void writeAdminPage(const FflashMovie &movie, const QString &path)
{
    const QString page = QStringLiteral("<html><body bgcolor=\"#C0C0C0\"><p align=\"center\">") +
                         embedMarkup::consoleObject(movieVars(movie.phpPath, movie.adminUser, movie.adminPass)) +
                         QStringLiteral("</p></body></html>");
    writeTextFile(path, page);
}
