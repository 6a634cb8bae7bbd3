#pragma once
// What every fuzz target asserts with: a broken rule ends the run, which
// libFuzzer reports as a finding with the input that broke it.
#include <cstdlib>

inline void check(bool condition) {
    if (!condition) std::abort();
}
