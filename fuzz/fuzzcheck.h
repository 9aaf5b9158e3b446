#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

// A property that must hold for every input: when it does not, say which one and abort, so that
// libFuzzer keeps the input as a crash.
inline void fuzzCheck(bool holds, const char* property, const QString& detail = {}) {
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.left(2000).toUtf8().constData());
    std::abort();
}
