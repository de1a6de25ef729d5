#pragma once
// The test command runs every benchmark once with RIVU_BENCH_QUICK=1: small
// sizes, one round, no figure asserted. It proves the benchmark still works.
#include <QByteArray>
#include <QtGlobal>

inline bool benchQuick()
{
    return qgetenv("RIVU_BENCH_QUICK") == "1";
}
