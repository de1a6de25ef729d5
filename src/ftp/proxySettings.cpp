/*
 * Loads and saves the global proxySettings in the user's settings store. Values are read and
 * written as text under one key, and the password goes through readPassword and writePassword.
 * loadProxyOnce reads the store at most once per run.
 */
#include "proxySettings.h"

#include "serverProfiles.h"
#include "settingsKey.h"

ProxyValues proxySettings;
const QString proxyKeyPath = QStringLiteral("Software\\Marrowind Software\\Internet\\Proxy");

namespace {
bool proxyLoaded = false;

const QString hostValue = QStringLiteral("proxyhostname");
const QString loginValue = QStringLiteral("proxylogin");
const QString passwordValue = QStringLiteral("proxypassword");
const QString inKeychainValue = QStringLiteral("proxypasswordinkeychain");
const QString portValue = QStringLiteral("proxyport");
const QString typeValue = QStringLiteral("proxytype");

bool storeUsable(QSettings &settings)
{
    return settings.status() == QSettings::NoError;
}
} // namespace

bool loadProxy(QString *why)
{
    // Set before the store is opened, so a failed read also counts as loaded and loadProxyOnce
    // does not try again.
    proxyLoaded = true;
    auto settings = openUserSettings();
    if (!storeUsable(*settings)) {
        if (why)
            *why = QStringLiteral("Error 4: Could not open the proxy data.");
        return false;
    }
    const SettingsKey key(*settings, proxyKeyPath);
    proxySettings.hostName = key.value(hostValue);
    proxySettings.login = key.value(loginValue);
    proxySettings.password = readPassword(key, passwordValue, inKeychainValue);
    proxySettings.port = key.value(portValue);
    proxySettings.type = key.value(typeValue);
    return true;
}

bool saveProxy(QString *why)
{
    const QString cannotSave = QStringLiteral("Error 2: Could not save the proxy data.");
    auto settings = openUserSettings();
    if (!settings->isWritable() || !storeUsable(*settings)) {
        if (why)
            *why = cannotSave;
        return false;
    }
    SettingsKey key(*settings, proxyKeyPath);
    key.setValue(hostValue, proxySettings.hostName);
    key.setValue(loginValue, proxySettings.login);
    key.setValue(typeValue, proxySettings.type);
    key.setValue(portValue, proxySettings.port);
    writePassword(key, passwordValue, inKeychainValue, proxySettings.password);
    // Write errors may only show up after sync, so the store's status is checked a second time.
    settings->sync();
    if (!storeUsable(*settings)) {
        if (why)
            *why = cannotSave;
        return false;
    }
    return true;
}

bool loadProxyOnce(QString *why)
{
    // Returns true without reading once loadProxy has run, even if that run failed.
    return proxyLoaded || loadProxy(why);
}
