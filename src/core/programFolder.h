#pragma once

#include <QString>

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
QString programFolderPath();
// Makes the folder (one level) when it is missing; empties its files when asked.
// Throws IoError when the folder cannot be made.
QString ensureFolder(const QString &path, bool emptyIt);
// Deletes the files matching the mask directly in the folder; sub-folders and
// files that cannot be deleted stay, silently.
void deleteFiles(const QString &folder, const QString &mask);
// The user's documents folder with a trailing separator, or empty text.
QString documentsFolder();
// Hands a file, folder or web address to the desktop; the outcome is not reported.
void shellOpen(const QString &target);
