#pragma once

#include <QString>

// Resolves the program folder values from the given program folder (normally
// programFolderPath()): the temporary folder is made when missing and emptied, the
// other sub-folders are made when missing. Throws IoError when a sub-folder
// cannot be made.
void resolveProgramFolders(const QString &programFolder);
