#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace qc {

// A failed operation: what failed, on which file, and the system's reason. The core
// never shows these; the caller decides how to tell the user.
struct Error {
    std::string file;   // the file the operation failed on; empty when none is involved
    std::string reason; // the system's reason, or the rule that refused the operation
    // What the program was doing, leading the message ("Could not save the profile to"),
    // so that the user learns more than which file and why; empty when no one said.
    std::string doing{};
    // The change was made all the same: the new version of the file is in place, and only
    // a step after it failed. Whoever retries the change would make it twice.
    bool written = false;

    std::string Message() const {
        const std::string where = file.empty() ? reason : file + ": " + reason;
        if (doing.empty())
            return where;
        return file.empty() ? doing + ": " + reason : doing + " " + where;
    }
};

// The error with what was being done in front of its message. The operation that knows
// the action wraps the failure of the steps below it; one that already says what was
// being done keeps that (the innermost says it most exactly), and an error with nothing
// to tell (a declined question) stays silent.
inline Error Doing(std::string what, Error error) {
    if (error.doing.empty() && !error.Message().empty())
        error.doing = std::move(what);
    return error;
}

// Outcome of an operation that returns nothing but may fail.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}

    // The user declined a question the operation asked: it stopped with nothing to tell
    // (a failure, so that the caller stops too, whose message is empty).
    static Status Declined() { return Status(Error{}); }

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    // On success there is no error to tell: an empty one (no file, no reason), so that a
    // caller who asks anyway reads empty text rather than memory that holds no Error.
    const Error& error() const {
        static const Error none;
        return error_ ? *error_ : none;
    }

private:
    std::optional<Error> error_;
};

// Outcome of an operation that returns a value or fails. The core fails with an Error; a
// front end may carry its own kind of failure (the command line's, with its exit status).
template <class T, class E = Error> class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(E error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const E& error() const { return std::get<1>(v_); }
    Status status() const { return ok() ? Status() : Status(error()); }

private:
    std::variant<T, E> v_;
};

inline Status Doing(std::string what, const Status& status) {
    return status ? status : Status(Doing(std::move(what), status.error()));
}

} // namespace qc
