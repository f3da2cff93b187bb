#pragma once

#include "pool/Result.h"

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace qc {

// The system's reason for errno, as the error of a file operation.
Error SystemError(const std::string& path);

// Owns a file descriptor and closes it when it goes out of scope. Closing there ignores
// the result, which is right for a descriptor that was only read, or on a path that is
// already failing; a descriptor that was written is closed with Close(), so that a write
// the system could only report on close is not lost.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Gives up ownership without closing.
    int Release();
    // Closes now, ignoring the result.
    void Reset();
    // Closes now and reports a failing close against path. The descriptor is gone either
    // way: the system releases it even when close fails.
    Status Close(const std::string& path);

private:
    int fd_ = -1;
};

// What opening an input does when the file is not there.
enum class IfMissing {
    Fail,        // the system's reason, naming the file
    GiveNothing, // a descriptor that is not open, for callers to whom missing means empty
};

// Opens an input file for reading. Only a regular file is accepted: a FIFO would keep the
// program waiting for a writer that never comes, and a device such as /dev/zero never
// ends, so anything else is refused naming the file ("it is a folder", "it is not a
// regular file"). The descriptor returned reads normally (blocking).
Result<UniqueFd> OpenRegularForReading(const std::string& path,
                                       IfMissing ifMissing = IfMissing::Fail);

// Refuses a descriptor that is not a regular file, as OpenRegularForReading does; for files
// opened to be written in place.
Status RequireRegularFile(int fd, const std::string& path);

// write(2) in full, retrying on short writes and EINTR.
Status WriteAll(int fd, const char* data, std::size_t size, const std::string& path);
// read(2) until size bytes or the end of the file; returns the bytes read.
Result<std::size_t> ReadFull(int fd, char* data, std::size_t size, const std::string& path);

// pwrite(2) of all size bytes at offset, retrying on short writes and EINTR. A write that
// stores nothing is a failure (no space), not a reason to try again for ever.
Status PwriteFull(int fd, const char* data, std::size_t size, off_t offset,
                  const std::string& path);
// pread(2) at offset until size bytes or the end of the file, retrying on short reads and
// EINTR; returns the bytes read, fewer than size only at the end of the file.
Result<std::size_t> PreadFull(int fd, char* data, std::size_t size, off_t offset,
                              const std::string& path);

} // namespace qc
