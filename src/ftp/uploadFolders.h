#pragma once

#include <QString>

// What the uploads remember between runs, in the user's settings store.

// The folder on a server a chat was last uploaded to, by the chat file's path:
// the chat's next upload to that server is offered the same folder, whatever
// the site's profile says (several chats of one site live in folders of their
// own). Host names match in either case.
void rememberUploadFolder(const QString &chatFile, const QString &host, const QString &folder);
// The folder remembered for the chat on that host, or empty text.
QString rememberedUploadFolder(const QString &chatFile, const QString &host);

// The name of the site profile the user connected with last, or empty text.
void rememberLastSite(const QString &itemName);
QString lastSite();
