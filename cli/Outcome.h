#pragma once

#include "pool/Result.h"

#include <string>
#include <utility>

namespace qc::cli {

// Exit statuses of the tool.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;   // a file operation failed: an output not written,
                                       // a graft source not read or not appended
inline constexpr int ExitBadInput = 2; // refused input; nothing was written

// Why a command stopped: the message the tool tells on standard error and the status it
// exits with. Only the tool's `Run` tells it.
struct Failure {
    int status = ExitBadInput;
    std::string message;
};

// Input the tool refuses: exit 2, nothing written (but a conversion).
inline Failure Refused(std::string message) {
    return {ExitBadInput, std::move(message)};
}
inline Failure Refused(const Error& error) {
    return Refused(error.Message());
}
// A file operation that failed: exit 1.
inline Failure Failed(const Error& error) {
    return {ExitFailed, error.Message()};
}

// What a step returns: its value, or why the command stops.
template <class T> using Outcome = Result<T, Failure>;

// A step that yields nothing but may stop the command.
struct Nothing {};
using Checked = Outcome<Nothing>;

// A core operation's failure as refused input, for the checks before anything is written.
inline Checked Check(const Status& status) {
    if (!status)
        return Refused(status.error());
    return Nothing{};
}

} // namespace qc::cli
