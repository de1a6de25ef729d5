#pragma once

#include <QString>

class ChatDesign;

// The published pages: the chat's page with the embed code that site owners
// copy into their own pages, the preview's variant of it, and the operator
// page the program shows its desk in.

// The chat's page around the movie's embed snippet (movie: the movie's
// address relative to the page).
QString getHTML(ChatDesign &design, const QString &movieRef);
// The same page for the preview: the snippet passes the movie variables' placeholder.
QString getPreviewHTML(ChatDesign &design, const QString &movieRef);
// The operator page: the light desk (the program folder's
// lightchat/rivudesk.js) filling the page. It holds neither the script's
// address nor the login: the program's browser hands both to the desk at run
// time (window.rivuDeskHost), so no password lies on disk.
QString deskPage(const QString &deskScript);
// Writes the operator page of the chat (see deskPage) to path.
void writeAdminPage(const ChatDesign &design, const QString &path);
