// base/Status.h - the status codes every operation returns.
#pragma once

namespace status {
constexpr int kOk = 0;          // success
constexpr int kNothing = 1;     // nothing to do, or cancelled
constexpr int kSoft = 5;        // soft failure or skip
constexpr int kFailed = 9;      // failure, already reported where it was detected
constexpr int kSpecific = 10;   // 10 and above: failures named per operation
constexpr int kStopped = 19;    // a load hook or step was stopped by a stop request
}  // namespace status
