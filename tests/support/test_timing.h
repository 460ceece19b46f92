// Small helpers of the tests that time a wait or look at the error a call throws.
#pragma once

#include <chrono>

#include "platform/error_report.h"

using Clock = std::chrono::steady_clock;

inline long millisecondsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The error that `action` throws, or a kInternal one when it throws none.
template <typename Action>
FatalError errorOf(Action action) {
    try {
        action();
    } catch (const FatalError& error) {
        return error;
    }
    return FatalError(ErrorCode::kInternal, "", "", "nothing was thrown");
}
