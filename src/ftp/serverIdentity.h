#pragma once

#include <QString>

#include <openssl/x509.h>

#include <cstddef>

// How a server's identity is shown to the user, so that it can be compared
// with what the server's owner publishes: a TLS certificate by its SHA-256
// fingerprint in colon-separated hex ("AB:CD:..."), an SSH host key as OpenSSH
// shows it ("ssh-ed25519 SHA256:<base64>"). The same text is what the trust
// store remembers.

// Whether the certificate was issued for the host: its name or its IP address.
bool certificateNamesHost(X509 *cert, const QString &host);

QString certificateFingerprint(X509 *cert);

// Subject, issuer and what is wrong with the certificate, one a line.
QString certificateDetails(X509 *cert, const QString &problem);

// The host key libcurl was given by the server, with libcurl's key type.
QString hostKeyFingerprint(int curlKeyType, const char *key, std::size_t length);
