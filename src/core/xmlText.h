#pragma once

#include <QString>

class QDomElement;

// Texts in XML: escaping, what XML can carry, and attribute values.

// The five XML special characters to entities and back; every other character
// is kept as it is.
QString xmlEscape(const QString &s);
QString xmlUnescape(const QString &s);
// The text without the characters XML cannot carry (control characters other
// than tab, line feed and carriage return; U+FFFE, U+FFFF; lone surrogates):
// they are invisible, and written raw they would make a file unreadable.
QString xmlCarried(const QString &s);
// A text as the value of a chat file attribute that the reader takes as the
// parser delivers it (file names, the site address): escaped once, with tab,
// line feed and carriage return as character references and the characters
// XML cannot carry left out.
QString xmlPlainText(const QString &s);
// The same for an attribute whose value the reader passes through xmlUnescape
// after the parser: a text holding an entity of its own is escaped twice, so it
// reads back exactly as typed.
QString xmlTypedText(const QString &s);
// An attribute's value, or empty text when it is absent; never fails.
QString attributeText(const QDomElement &e, const QString &name);
// An attribute's value as an integer, or the default when it is absent, empty
// or not a number; never fails.
int attributeNumber(const QDomElement &e, const QString &name, int def);
