#pragma once

#include <QString>

// The markup that embeds the chat movie and the operator console in a page.
// The chat file keeps a copy of both for the reader's eyes, and the published
// pages are built around them.
namespace embedMarkup {

// A value inside a URL or a movie-variable list: letters, digits and . / : - _ ~
// stay as they are, every other character is percent-encoded (as UTF-8), so
// the movie receives exactly the value and nothing breaks the list, the
// attribute or the page.
QString urlValue(const QString &s);

// The object and embed elements of the chat movie at width w and height h
// (texts as written into the attributes); the preview variant passes the
// movie-variable placeholder "FLASHVAR" as well.
QString movieObject(const QString &w, const QString &h, const QString &movieRef, bool preview);

// The operator console's object around a movie-variable list.
QString consoleObject(const QString &vars);

} // namespace embedMarkup
