#include "pool/FileIo.h"

#include <cerrno>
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

Status WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return SystemError(path);
        }
        if (n == 0)
            return Error{path, std::generic_category().message(ENOSPC)};
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

Result<std::size_t> ReadFull(int fd, char* data, std::size_t size, const std::string& path) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return SystemError(path);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Status PwriteFull(int fd, const char* data, std::size_t size, off_t offset,
                  const std::string& path) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return SystemError(path);
        }
        if (n == 0)
            return Error{path, std::generic_category().message(ENOSPC)};
        done += static_cast<std::size_t>(n);
    }
    return {};
}

Result<std::size_t> PreadFull(int fd, char* data, std::size_t size, off_t offset,
                              const std::string& path) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return SystemError(path);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace qc
