#pragma once
// Whether a scan may be typed into the window in front.  Windows discards
// synthesised input to a process of higher integrity (UIPI) without a word,
// and input into the program's own windows would edit its settings or
// answer its close question.  Free of the platform: the queries are an
// interface, and the answer is cached per foreground window.
#include <cstdint>
#include <optional>

enum class TargetVerdict { Typeable, NoTarget, OwnWindow, Elevated };

struct Foreground {
    uintptr_t window = 0;  // 0: no window is in front
    uint32_t processId = 0;
};

class ProcessQueries {
public:
    virtual Foreground foreground() = 0;
    virtual uint32_t ownProcessId() = 0;
    // The integrity level (the label's RID); none when it cannot be told.
    virtual std::optional<uint32_t> integrityLevel(uint32_t processId) = 0;

protected:
    ~ProcessQueries() = default;
};

class TargetCheck {
public:
    explicit TargetCheck(ProcessQueries& queries) : queries_(queries) {}
    TargetVerdict check();

private:
    TargetVerdict integrityVerdict(uint32_t processId);

    ProcessQueries& queries_;
    std::optional<std::optional<uint32_t>> ownLevel_;  // asked once
    Foreground cachedFor_;
    std::optional<TargetVerdict> cached_;
};
