#pragma once

#include <QString>
#include <QtGlobal>

// Tests keep the user's desktop keychain out of reach as they keep the user's
// settings: the D-Bus session they would find it on is one where nothing
// answers (a socket in folder that is never made), so passwords go to the
// settings file as on a desktop without a keychain. Call before anything asks
// the keychain.
inline void noDesktopKeychain(const QString &folder)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=%1/no-session-bus").arg(folder).toLocal8Bit());
}
