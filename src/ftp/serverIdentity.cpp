/*
 * Turns a TLS certificate or an SSH host key into the text shown to the user and remembered by the
 * trust store. It also tests whether a certificate names the host and describes a certificate's
 * subject and issuer.
 */
#include "serverIdentity.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/x509v3.h>

namespace {

QString sshKeyTypeName(int type)
{
    switch (type) {
    case CURLKHTYPE_RSA1:
    case CURLKHTYPE_RSA:
        // Both RSA kinds are shown as one name.
        return QStringLiteral("ssh-rsa");
    case CURLKHTYPE_DSS:
        return QStringLiteral("ssh-dss");
    case CURLKHTYPE_ECDSA:
        // libcurl's type does not give the curve, so one name covers every ECDSA key.
        return QStringLiteral("ecdsa");
    case CURLKHTYPE_ED25519:
        return QStringLiteral("ssh-ed25519");
    default:
        return QStringLiteral("ssh");
    }
}

QString x509Name(X509_NAME *name)
{
    char buffer[512];
    // X509_NAME_oneline cuts a longer name to fit the 512-byte buffer.
    X509_NAME_oneline(name, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

} // namespace

bool certificateNamesHost(X509 *cert, const QString &host)
{
    const QByteArray name = host.toUtf8();
    // An address given as text is checked against the certificate's IP entries, anything else
    // against its host names.
    return X509_check_ip_asc(cert, name.constData(), 0) == 1 ||
           X509_check_host(cert, name.constData(), size_t(name.size()), 0, nullptr) == 1;
}

QString certificateFingerprint(X509 *cert)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(cert, EVP_sha256(), digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex(':').toUpper());
}

QString certificateDetails(X509 *cert, const QString &problem)
{
    return QStringLiteral("Subject: %1\nIssuer: %2\nProblem: %3")
        .arg(x509Name(X509_get_subject_name(cert)), x509Name(X509_get_issuer_name(cert)), problem);
}

QString hostKeyFingerprint(int curlKeyType, const char *key, std::size_t length)
{
    const QByteArray digest = QCryptographicHash::hash(QByteArray(key, qsizetype(length)), QCryptographicHash::Sha256);
    return sshKeyTypeName(curlKeyType) + QStringLiteral(" SHA256:") +
           QString::fromLatin1(digest.toBase64(QByteArray::OmitTrailingEquals));
}
