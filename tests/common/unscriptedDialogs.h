#pragma once

#include "dialogs.h"

// For tests of the windows: a dialog that a test did not script is answered
// (OK, or Cancel for a question) and noted on the test log, so no test ever
// waits on one.
inline void answerUnscriptedDialogs()
{
    dialogs::setResponder([](const dialogs::Request &r) {
        qInfo("dialog not scripted: %s", qPrintable(r.text));
        dialogs::Reply reply;
        reply.answer = r.kind == dialogs::Kind::Message ? dialogs::Answer::Ok : dialogs::Answer::Cancel;
        return reply;
    });
}
