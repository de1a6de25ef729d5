#pragma once

#include <QString>
#include <QStringList>

class ChatDesign;

// How the program's own browser reaches the chat's script as the operator's
// desk. Its pages are local files, which browsers send with "Origin: null" —
// as a sandboxed frame on any web site does. So the script answers a local
// page only when its request carries the program's mark: a keyed hash of the
// operator password, which the program knows (it wrote the password into the
// script) and no web page can.

// The header the program's browser adds to its requests to the chat's script.
inline constexpr char programMarkHeader[] = "X-Rivu-Program";
// Its value for the operator password written into the script: the SHA-256
// HMAC of "rivuvivo-program" keyed with the password, in lower-case hex.
// Empty for an empty password (the script then accepts no mark).
QString programMark(const QString &operatorPass);

// The header's value for several passwords the script on the site may have
// (the one in use, and earlier ones saved but perhaps not yet uploaded):
// their marks, separated by commas, at most four, newest first.
QString programMarks(const QStringList &operatorPasses);

// The address of the chat's script without its query: what the program's
// browser marks requests to.
QString scriptAddress(const ChatDesign &design);
