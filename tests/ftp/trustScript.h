#pragma once

#include "ftpTransfer.h"

#include <deque>
#include <vector>

// A scripted user for the transfer's trust questions: answers from a queue
// (Refuse when nothing is queued, as a dismissed prompt) and keeps every
// question it was put, apart from the notices of a changed identity.
struct TrustScript
{
    std::deque<TrustAnswer> answers;
    std::vector<TrustQuestion> asked;
    std::vector<TrustQuestion> told; // a remembered identity that changed

    TrustScript &answer(TrustAnswer a)
    {
        answers.push_back(a);
        return *this;
    }

    void attach(FtpTransfer &t)
    {
        t.setTrustAsker([this](const TrustQuestion &q) {
            if (!q.remembered.isEmpty()) {
                told.push_back(q);
                return TrustAnswer::Always; // not asked: the transfer refuses whatever the answer
            }
            asked.push_back(q);
            if (answers.empty())
                return TrustAnswer::Refuse;
            const TrustAnswer a = answers.front();
            answers.pop_front();
            return a;
        });
    }
};
