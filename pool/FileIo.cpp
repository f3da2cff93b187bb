#include "pool/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qc {

Error SystemError(const std::string& path) {
    return Error{path, std::generic_category().message(errno)};
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        Reset();
        fd_ = other.Release();
    }
    return *this;
}

int UniqueFd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::Reset() {
    if (fd_ >= 0)
        ::close(Release());
}

Status UniqueFd::Close(const std::string& path) {
    if (::close(Release()) != 0)
        return SystemError(path);
    return {};
}

Status RequireRegularFile(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return SystemError(path);
    if (S_ISDIR(st.st_mode))
        return Error{path, "it is a folder, not a file"};
    if (!S_ISREG(st.st_mode))
        return Error{path, "it is not a regular file (a pipe, a device or a socket)"};
    return {};
}

Result<UniqueFd> OpenRegularForReading(const std::string& path, IfMissing ifMissing) {
    // Without O_NONBLOCK, opening a FIFO waits until some writer opens it, which may be
    // never; with it the open returns at once and the check below refuses the FIFO.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.IsOpen()) {
        if (errno == ENOENT && ifMissing == IfMissing::GiveNothing)
            return UniqueFd{};
        return SystemError(path);
    }
    if (Status regular = RequireRegularFile(fd.Get(), path); !regular)
        return regular.error();
    // A regular file never blocks, but the readers expect plain reads all the same.
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return SystemError(path);
    return fd;
}

namespace {

enum class Direction { Read, Write };

// Moves `size` bytes by repeated calls of `transfer(done)`, which moves part of what is
// left after `done` bytes, retrying on EINTR and short transfers. Nothing moved ends a
// read (the end of the file) but fails a write: a disk that took nothing would take
// nothing on the next try either, and retrying would spin for ever.
template <class Transfer>
Result<std::size_t> TransferFull(Direction direction, std::size_t size, const std::string& path,
                                 Transfer transfer) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return SystemError(path);
        }
        if (n == 0) {
            if (direction == Direction::Write)
                return Error{path, std::generic_category().message(ENOSPC)};
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace

Status WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
    return TransferFull(Direction::Write, size, path,
                        [&](std::size_t done) { return ::write(fd, data + done, size - done); })
        .status();
}

Result<std::size_t> ReadFull(int fd, char* data, std::size_t size, const std::string& path) {
    return TransferFull(Direction::Read, size, path,
                        [&](std::size_t done) { return ::read(fd, data + done, size - done); });
}

Status PwriteFull(int fd, const char* data, std::size_t size, off_t offset,
                  const std::string& path) {
    return TransferFull(Direction::Write, size, path,
                        [&](std::size_t done) {
                            return ::pwrite(fd, data + done, size - done,
                                            offset + static_cast<off_t>(done));
                        })
        .status();
}

Result<std::size_t> PreadFull(int fd, char* data, std::size_t size, off_t offset,
                              const std::string& path) {
    return TransferFull(Direction::Read, size, path, [&](std::size_t done) {
        return ::pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
    });
}

} // namespace qc
