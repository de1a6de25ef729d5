#pragma once

#include <QString>

class FflashMovie;

// The published pages: the chat's page with the embed code that site owners
// copy into their own pages, the preview's variant of it, and the operator
// page that shows the console signed in to the chat's script.

// The chat's page around the movie's embed snippet (movie: the movie's
// address relative to the page).
QString getHTML(FflashMovie &movie, const QString &movieRef);
// The same page for the preview: the snippet passes the movie variables' placeholder.
QString getPreviewHTML(FflashMovie &movie, const QString &movieRef);
// Writes the operator page: the console with the script's address and the
// operator's login as its movie variables, on a grey page.
void writeAdminPage(const FflashMovie &movie, const QString &path);
