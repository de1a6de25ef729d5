#pragma once

#include <QString>

// The light chat: the visitor's chat as one script (lightchat/rivuchat.js in
// the program folder, compiled from the same source as the chat movie). A page
// that loads it shows, in place of each embedded chat movie of ours, the same
// chat drawn with the browser's own elements and fonts; the published pages
// themselves stay as they are. Sites add the script with one tag; the
// program's preview shows the chat the same way.

// Where the program folder keeps the script.
QString lightChatScriptPath();

// The tag a site adds to a page that shows the chat, for the script at the
// given address on the site.
QString lightChatScriptTag(const QString &address = QStringLiteral("/lightchat/rivuchat.js"));

// The page with the script tag added as a site adds it: before the end of its
// head, or of its body, or at its end. The rest of the page is left as it was.
QString withLightChat(const QString &page, const QString &address);

// The script's text, for a host that puts it into a page itself (it may run at
// any point of the page's loading); empty when the program folder lacks it.
QString lightChatScript();
