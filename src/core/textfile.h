#pragma once

#include <QString>

// The one writer of every text file the program produces (chat file, pages,
// server script, operator page): the text as UTF-8 without byte-order mark.
// The file is written whole and then put in place, so a failure never leaves a
// truncated file; it throws IoError ("Cannot create file ...") instead.
void writeTextFile(const QString &path, const QString &text);
