#pragma once

#include <QString>

// The proxy the uploads go through, held for the whole run and kept in the
// user's settings store (Software\Marrowind Software\Internet\Proxy).
struct ProxyValues
{
    QString hostName;
    QString login;
    QString password; // plain in memory, in the desktop's keychain (see writePassword)
    QString port;     // decimal text
    QString type;     // "Socks4", "Socks5", "Web Standard", "Relay", "Socks4a" or empty
};

extern ProxyValues proxySettings;
extern const QString proxyKeyPath;

// Read and write proxySettings. On failure they return false with "Error 4:
// Could not open the proxy data." or "Error 2: Could not save the proxy data."
// in why.
bool loadProxy(QString *why = nullptr);
bool saveProxy(QString *why = nullptr);
// Reads the store the first time it is asked in a run; the uploads call it so
// that a proxy saved in an earlier run is used without opening the proxy window.
bool loadProxyOnce(QString *why = nullptr);
