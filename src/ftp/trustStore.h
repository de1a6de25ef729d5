#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The server identities the user trusts: TLS certificates and SSH host keys
// that the transfer could not vouch for by itself. The store is asked on the
// owner's thread, one identity at a time, and says whether the connection may
// go on. "Trust once" holds until the session ends (endSession); "Trust always"
// is kept per host and port in the user's settings store, under
// Software\Marrowind Software\Internet\Trusted Hosts\<host>:<port>, as the
// fingerprint in the value "Certificate" or "Host Key". An identity that
// differs from the remembered one is refused without asking: the asker is only
// told why.

// A server identity the transfer cannot vouch for: a TLS certificate no system
// authority vouches for (or one issued for another host name), or an SSH host
// key. `remembered` is set when the user chose before to always trust an
// identity of this host and the one offered now differs: the connection is
// refused then, and the question only tells the user why.
struct TrustQuestion
{
    QString kind; // "certificate" or "host key"
    QString host; // host:port
    QString fingerprint;
    QString details; // subject, issuer and the problem of a certificate
    QString remembered;
};

// What the user answers: refuse the identity, trust it for this session, or
// always (remembered in the settings store).
enum class TrustAnswer { Refuse, Once, Always };

using TrustAsker = std::function<TrustAnswer(const TrustQuestion &)>;

// What a server shows to prove who it is.
enum class IdentityKind { Certificate, HostKey };

// Whether the connection may go on with the identity the server showed.
enum class TrustOutcome {
    Trusted, // remembered, trusted for this session, or trusted by the user now
    Refused, // the user refused it, or there was no one to ask
    Changed, // another identity is remembered for this host: refused, whatever the user says
};

class TrustStore
{
public:
    // Looks the identity up and asks `asker` (when set) about one it does not know.
    TrustOutcome check(IdentityKind kind, const QString &host, const QString &fingerprint, const QString &details,
                       const TrustAsker &asker);
    // Forgets the identities trusted once.
    void endSession() { trustedOnce.clear(); }

private:
    QStringList trustedOnce; // "kind host fingerprint" accepted for this session
};
