#pragma once

#include <QString>

// File and folder paths, and web folder addresses.

// Appends the platform's folder separator unless the text is empty or already
// ends with a slash or backslash.
QString withFolderSeparator(const QString &s);
// Appends "/" (web folder addresses) unless empty or already ending in a slash or backslash.
QString withWebSlash(const QString &s);
// The file-name part of a path cut before its first dot.
QString fileBaseName(const QString &path);
// The file-name part of a path (after the last slash or backslash).
QString fileNamePart(const QString &path);
// The folder part of a path including its trailing separator; empty without one.
QString folderPart(const QString &path);
// Whether a name names a file in the folder it is looked for in and nowhere
// else: not empty, not ".", no folder separator of any platform (/ or \), no
// drive or stream colon, no "..". Pictures and sounds of a chat are named this way.
bool isPlainFileName(const QString &name);
// Removes * / : < > ? \ | and trims control characters and blanks at both ends.
QString cleanFileName(const QString &s);
// Removes * < > ? | and trims; colons and slashes stay so a full path survives.
QString cleanFolderPath(const QString &s);
