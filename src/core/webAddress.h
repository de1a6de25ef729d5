#pragma once

#include <QString>

// A web address the user gives for the chat (its folder, page or script), as
// a browser and the chat's script must reach it: http:// or https:// and a
// host. Typed without a scheme, as browsers let people type it, it gets
// "http://" in front; anything else cannot work and is refused.
struct WebAddress
{
    QString address; // the address to keep: as typed, trimmed, with "http://" put in front when it had no scheme
    bool schemeAdded = false; // "http://" was put in front
    QString refusal;          // why the text cannot be used, for a message; empty when it can

    bool usable() const { return refusal.isEmpty(); }
    // What to tell the user about a scheme put in front, or empty text.
    QString notice() const;
};

WebAddress checkWebAddress(const QString &typed);
