#include "TargetCheck.h"

TargetVerdict TargetCheck::check(const Foreground& front) {
    if (!front.window) return TargetVerdict::NoTarget;
    if (front.processId == queries_.ownProcessId()) return TargetVerdict::OwnWindow;
    // A window handle can be reused by another process: the cache is keyed
    // by both.
    if (!cached_ || cachedFor_.window != front.window || cachedFor_.processId != front.processId) {
        cached_ = integrityVerdict(front.processId);
        cachedFor_ = front;
    }
    return *cached_;
}

// Only a level known on both sides and higher on the target's refuses the
// scan: a check that fails types as usual.
TargetVerdict TargetCheck::integrityVerdict(uint32_t processId) {
    if (!ownLevel_) ownLevel_ = queries_.integrityLevel(queries_.ownProcessId());
    if (!*ownLevel_) return TargetVerdict::Typeable;
    const std::optional<uint32_t> target = queries_.integrityLevel(processId);
    return target && *target > **ownLevel_ ? TargetVerdict::Elevated : TargetVerdict::Typeable;
}
