#pragma once

#include <QColor>
#include <QString>

// Builds attribute lines of the chat file: two spaces, name="value", CR LF.
class XmlLines
{
public:
    XmlLines &line(const QString &text);
    XmlLines &attr(const char *name, const QString &escapedValue);
    XmlLines &attr(const char *name, int value);
    XmlLines &attr(const char *name, bool value);
    XmlLines &attr(const char *name, const QColor &value);
    // A text the reader passes through xmlUnescape after the parser (captions,
    // messages, font words, web paths): written so that it reads back exactly.
    XmlLines &text(const char *name, const QString &value);
    // A text the reader takes as the parser delivers it (file names, the site address).
    XmlLines &plain(const char *name, const QString &value);
    XmlLines &empty();
    QString result;
};
