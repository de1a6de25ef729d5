#pragma once
// What the benchmarks share.
#include <QByteArray>
#include <QtGlobal>

#include <algorithm>

// The test command runs every benchmark once with RIVU_BENCH_QUICK=1: small
// sizes, one round, no figure asserted. It proves the benchmark still works.
inline bool benchQuick()
{
    return qgetenv("RIVU_BENCH_QUICK") == "1";
}

// The middle value of the rounds (the upper middle of an even count); zero
// when there are none.
template<class Values> typename Values::value_type median(Values v)
{
    if (v.empty())
        return typename Values::value_type();
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
