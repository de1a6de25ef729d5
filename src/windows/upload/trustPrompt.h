#pragma once

#include "trustStore.h"

// The upload window's answer to the transfer's trust questions: an unknown
// certificate or host key is shown (host, fingerprint, details) with "Trust
// once" and "Trust always"; a remembered identity that changed is reported,
// and the connection stays refused.
TrustAnswer askUserToTrust(const TrustQuestion &question);
