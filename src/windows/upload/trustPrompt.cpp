/*
 * Decides whether one connection may trust a certificate or host key. A changed identity is
 * reported and refused without offering any choice. An unknown identity is shown, with any
 * details, and the user picks trust once, trust always or neither.
 */
#include "trustPrompt.h"

#include "dialogs.h"

TrustAnswer askUserToTrust(const TrustQuestion &q)
{
    // A non-empty remembered fingerprint means this host was trusted before with a different one.
    if (!q.remembered.isEmpty()) {
        dialogs::message(QStringLiteral("The %1 of %2 has changed since you chose to trust it.\n\n"
                                        "Trusted: %3\nOffered now: %4\n\n"
                                        "The connection was refused: someone may be listening in between. "
                                        "If the server really was given a new %1, ask its administrator "
                                        "to confirm the new fingerprint.")
                             .arg(q.kind, q.host, q.remembered, q.fingerprint),
                         QStringLiteral("Connection refused"));
        return TrustAnswer::Refuse;
    }
    QString text = QStringLiteral("The %1 of %2 is not known to be trustworthy.\n\nHost: %2\nFingerprint: %3\n")
                       .arg(q.kind, q.host, q.fingerprint);
    if (!q.details.isEmpty())
        text += q.details + QLatin1Char('\n');
    text += QStringLiteral("\nTrust it only when you know this is your server's %1.").arg(q.kind);
    // Any kind other than "certificate" gets the host-key title.
    const QString title = q.kind == QLatin1String("certificate") ? QStringLiteral("Unknown certificate")
                                                                 : QStringLiteral("Unknown host key");
    // The answer is the index of the button chosen; any other result, such as closing the dialog,
    // refuses the connection.
    switch (dialogs::choose(title, text, {QStringLiteral("Trust once"), QStringLiteral("Trust always")})) {
    case 0:
        return TrustAnswer::Once;
    case 1:
        return TrustAnswer::Always;
    default:
        return TrustAnswer::Refuse;
    }
}
