// The HTML pages that embed the chat movie and the operator console.
#include "embed.h"

#include "chatDesign.h"
#include "embedMarkup.h"
#include "programFolder.h"
#include "textfile.h"

#include <QDir>
#include <QUrl>

#include <QStringList>

namespace {
const QString crlf = QStringLiteral("\r\n");

QString buildPage(ChatDesign &design, const QString &movieRef, bool preview)
{
    QStringList lines;
    lines << QStringLiteral("<html>")
          // Without the viewport a phone lays the page out 980 pixels wide and
          // shrinks it; with it the light chat fits the phone's own width.
          << QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\" />"
                            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" /></head>")
          << QStringLiteral("<body bgcolor=\"#FFFFFF\"><p align=\"center\"></br>") << QString() << QString()
          << QString() << QString()
          << QStringLiteral("<!-- Here is the HTML that you need to copy and paste into your page -->")
          << design.embedSnippet(movieRef, preview) << QString() << QString() << QString() << QString()
          << QStringLiteral("</p></body></html>");
    return lines.join(crlf);
}
} // namespace

QString getHTML(ChatDesign &design, const QString &movieRef)
{
    return buildPage(design, movieRef, false);
}

QString getPreviewHTML(ChatDesign &design, const QString &movieRef)
{
    return buildPage(design, movieRef, true);
}

QString deskPage(const QString &deskScript)
{
    // Nothing of the chat is in it: the program hands the desk the script's
    // address and the operator's login when it opens the page.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
               "<title>Rivu Vivo operator desk</title>\n"
               "<style>html,body{margin:0;height:100%;font:14px/1.4 system-ui,Arial,sans-serif}</style>\n"
               "</head>\n<body>\n<div id=\"rivu-desk\"></div>\n<script src=\"%1\"></script>\n</body>\n</html>\n")
        .arg(QUrl::fromLocalFile(deskScript).toString(QUrl::FullyEncoded).toHtmlEscaped());
}

void writeAdminPage(const ChatDesign &, const QString &path)
{
    writeTextFile(path,
                  deskPage(appDir + QStringLiteral("lightchat") + QDir::separator() + QStringLiteral("rivudesk.js")));
}
