/*
 * Decides whether a server identity may be used by checking three places in turn. The first is the
 * identities trusted this session, then the fingerprint remembered for the host in the settings
 * store, and last the user through the asker callback.
 */
#include "trustStore.h"

#include "settingsKey.h"

namespace {

const QString trustedHostsPath = QStringLiteral("Software\\Marrowind Software\\Internet\\Trusted Hosts");

// How the user is told what the identity is.
QString kindText(IdentityKind kind)
{
    return kind == IdentityKind::Certificate ? QStringLiteral("certificate") : QStringLiteral("host key");
}

// The value of the host's key that remembers an identity of this kind.
QString valueName(IdentityKind kind)
{
    return kind == IdentityKind::Certificate ? QStringLiteral("Certificate") : QStringLiteral("Host Key");
}

} // namespace

TrustOutcome TrustStore::check(IdentityKind kind, const QString &host, const QString &fingerprint,
                               const QString &details, const TrustAsker &asker)
{
    const QString token = kindText(kind) + QLatin1Char(' ') + host + QLatin1Char(' ') + fingerprint;
    // Session entries match on kind, host and fingerprint together, so a new fingerprint for the
    // same host misses here and is checked against the store.
    if (trustedOnce.contains(token))
        return TrustOutcome::Trusted;
    auto settings = openUserSettings();
    SettingsKey key = SettingsKey(*settings, trustedHostsPath).subKey(host);
    const QString remembered = key.value(valueName(kind));
    if (!remembered.isEmpty()) {
        if (remembered == fingerprint)
            return TrustOutcome::Trusted;
        if (asker)
            asker(TrustQuestion{kindText(kind), host, fingerprint, details, remembered});
        return TrustOutcome::Changed;
    }
    const TrustAnswer answer =
        asker ? asker(TrustQuestion{kindText(kind), host, fingerprint, details, QString()}) : TrustAnswer::Refuse;
    if (answer == TrustAnswer::Once) {
        trustedOnce.append(token);
        return TrustOutcome::Trusted;
    }
    if (answer == TrustAnswer::Always) {
        key.setValue(valueName(kind), fingerprint);
        settings->sync();
        // It is also kept in the session list, so later checks this run skip the settings read.
        trustedOnce.append(token);
        return TrustOutcome::Trusted;
    }
    return TrustOutcome::Refused;
}
