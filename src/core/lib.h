#pragma once

#include <QColor>
#include <QString>

class QDomElement;

// The program folder and its sub-folders. Set once at start-up before any
// window exists; every value ends with the platform's folder separator.
extern QString appDir;
extern QString tempDir;
extern QString swfDir;
extern QString phpDir;
extern QString buttonsDir;
extern QString backgroundsDir;
extern QString soundsDir;
extern QString imagesDir;

// The longest path the program writes a file to (the limit of Windows' classic
// file functions): a folder must be shorter, a file's full path at most this long.
inline constexpr int maxPathLength = 260;

// The product's name, as window titles and message boxes show it.
QString productTitle();

// The folder of the running executable, ending with a separator.
QString getAppDir();
// Makes the folder (one level) when it is missing; empties its files when asked.
// Throws IoError when the folder cannot be made.
QString ensureFolder(const QString &path, bool emptyIt);
// Deletes the files matching the mask directly in the folder; sub-folders and
// files that cannot be deleted stay, silently.
void deleteFiles(const QString &folder, const QString &mask);
// The user's documents folder with a trailing separator, or empty text.
QString getMyDocumentsDir();
// Appends the platform's folder separator unless the text is empty or already
// ends with a slash or backslash.
QString addBackslash(const QString &s);
// Appends "/" (web folder addresses) unless empty or already ending in a slash or backslash.
QString addSlash(const QString &s);
// Hands a file, folder or web address to the desktop; the outcome is not reported.
void shellOpen(const QString &target);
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
// "0x" and six upper-case hex digits, red, green, blue.
QString colorToHex(const QColor &c);
// Reads decimal, "0x..." or "$..." as 0xRRGGBB. Throws ConvertError when the
// text is not a number.
QColor hexToColor(const QString &s);
// Integer in the program's number syntax: leading blanks, optional sign,
// decimal or hexadecimal with "0x"/"$". Sets ok to false when it is not one.
int parseInt(const QString &s, bool *ok);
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
QString getAttrText(const QDomElement &e, const QString &name);
// An attribute's value as an integer, or the default when it is absent, empty
// or not a number; never fails.
int getAttrInt(const QDomElement &e, const QString &name, int def);
