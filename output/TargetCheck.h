#pragma once
// Whether a scan may be typed into the window in front.  Windows discards
// synthesised input to a process of higher integrity (UIPI) without a word,
// and input into the program's own windows would edit its settings or
// answer its close question.  Free of the platform: the queries are an
// interface, and the answer is cached per foreground window, which the
// caller names: it has asked for it already.
#include <cstdint>
#include <optional>

#include "ScanOutput.h"

enum class TargetVerdict { Typeable, NoTarget, OwnWindow, Elevated };

class ProcessQueries {
public:
    virtual uint32_t ownProcessId() = 0;
    // The integrity level (the label's RID); none when it cannot be told.
    virtual std::optional<uint32_t> integrityLevel(uint32_t processId) = 0;

protected:
    ~ProcessQueries() = default;
};

class TargetCheck {
public:
    explicit TargetCheck(ProcessQueries& queries) : queries_(queries) {}
    TargetVerdict check(const Foreground& front);

private:
    TargetVerdict integrityVerdict(uint32_t processId);

    ProcessQueries& queries_;
    std::optional<std::optional<uint32_t>> ownLevel_;  // asked once
    Foreground cachedFor_;
    std::optional<TargetVerdict> cached_;
};
