// A tool a test needs from the machine. CI installs every one, so there a
// missing tool is a failure; elsewhere the test skips, naming it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace prova {

inline bool in_ci() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

} // namespace prova

#define RICHIEDE(presente, cosa)                                                  \
    do {                                                                          \
        if (!(presente)) {                                                        \
            if (prova::in_ci()) FAIL() << cosa << " is not installed";            \
            GTEST_SKIP() << cosa << " is not installed";                          \
        }                                                                         \
    } while (0)
