#pragma once
// What the scan path hands to the desktop: one handled scan.
#include <cstdint>
#include <vector>

#include "../base/Text.h"

struct ScanJob {
    Text code;                      // pasted as it is
    std::vector<uint8_t> keysAfter;  // Enter or Tab presses, read when it was handled
};

class ScanOutput {
public:
    // Types the scan into the window in front, now or once the scans before
    // it have been read; the outcome is reported when it is known.
    virtual void deliver(ScanJob job) = 0;

protected:
    ~ScanOutput() = default;
};
