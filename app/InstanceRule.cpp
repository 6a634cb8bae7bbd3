#include "InstanceRule.h"

namespace {

constexpr uint32_t AccessDenied = 5;      // ERROR_ACCESS_DENIED
constexpr uint32_t AlreadyExists = 183;   // ERROR_ALREADY_EXISTS

}  // namespace

OtherCopy otherCopyOf(bool created, uint32_t lastError) {
    if (created) return lastError == AlreadyExists ? OtherCopy::Running : OtherCopy::None;
    // Any other failure (odd rights, no memory) does not keep the program
    // from running.
    return lastError == AccessDenied ? OtherCopy::RunningElevated : OtherCopy::None;
}
