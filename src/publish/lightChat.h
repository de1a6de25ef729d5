#pragma once

#include <QString>
#include <QStringList>

// The light chat: the visitor's chat as one script (lightchat/rivuchat.js in
// the program folder, compiled from the same source as the chat movie). A page
// that loads it shows, in place of each embedded chat movie of ours, the same
// chat drawn with the browser's own elements and fonts. The published page
// carries its one script tag, and the published files carry the script, unless
// the user turned that off in Settings; the program's preview shows the chat
// the same way.

// Where the program folder keeps the script.
QString lightChatScriptPath();

// The tag a site adds to a page that shows the chat, for the script at the
// given address on the site.
QString lightChatScriptTag(const QString &address = QStringLiteral("/lightchat/rivuchat.js"));

// The page with the script tag added as a site adds it: before the end of its
// head, or of its body, or at its end. The rest of the page is left as it was.
QString withLightChat(const QString &page, const QString &address);

// Whether published pages carry the light chat: the page its script tag, the
// file set the program folder's lightchat/ scripts beside the page (the desk
// at B.php?desk needs rivudesk.js there too). One choice for every chat, kept
// in the user's settings store; on until the user turns it off, for sites that
// keep the plain page with the movie alone.
bool lightChatPublished();
void setLightChatPublished(bool on);
// The folder beside the published page that holds the scripts, and the
// scripts it holds, in the order they are published.
inline constexpr char lightChatFolder[] = "lightchat";
QStringList lightChatScriptNames();
// The page's address of the script, relative to the page.
QString publishedLightChatAddress();

// The script's text, for a host that puts it into a page itself (it may run at
// any point of the page's loading); empty when the program folder lacks it.
QString lightChatScript();
