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

    std::string Message() const { return file.empty() ? reason : file + ": " + reason; }
};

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

// Outcome of an operation that returns a value or fails.
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(v_); }
    Status status() const { return ok() ? Status() : Status(error()); }

private:
    std::variant<T, Error> v_;
};

} // namespace qc
