#pragma once

#include <QIcon>

// The program's own pictures, drawn in code: the toolbar's 48 by 48 pictures
// and the tray icon.
namespace artwork {

enum class Drawing { Operators, EditChat, NewChat, OpenChat, SaveChat, AddText, AddImage, Emoticons, Preview };

QIcon toolbarIcon(Drawing picture);
QIcon trayIcon();

} // namespace artwork
