#include "pool/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace qc {

Error SystemError(const std::string& path) {
    return Error{path, std::generic_category().message(errno)};
}

Status WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return SystemError(path);
        }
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

namespace {

std::string FolderFor(const std::string& target) {
    const std::filesystem::path parent = std::filesystem::path(target).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

Status SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return SystemError(folder);
    const int rc = ::fsync(fd);
    const Error error = SystemError(folder);
    ::close(fd);
    if (rc != 0)
        return error;
    return {};
}

} // namespace

Status ReplaceFile(const std::string& target, const std::string& tempPrefix,
                   const std::function<Status(int fd, const std::string& tempPath)>& write) {
    const std::string folder = FolderFor(target);
    std::string pattern = (std::filesystem::path(folder) / (tempPrefix + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp creates the file exclusively (O_EXCL) under a fresh name, so neither a
    // leftover from an earlier crash nor a file placed there by someone else is reused.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return SystemError(target);
    const std::string tempPath(name.data());

    auto fail = [&](Error error) -> Status {
        ::unlink(tempPath.c_str());
        return error;
    };

    if (Status written = write(fd, tempPath); !written) {
        ::close(fd);
        return fail(written.error());
    }
    // The new file must take the target's permissions, not mkstemp's 0600.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    else
        ::fchmod(
            fd, 0666 & ~[] {
                const mode_t mask = ::umask(0);
                ::umask(mask);
                return mask;
            }());
    if (::fsync(fd) != 0) {
        Error error = SystemError(tempPath);
        ::close(fd);
        return fail(error);
    }
    if (::close(fd) != 0)
        return fail(SystemError(tempPath));
    if (::rename(tempPath.c_str(), target.c_str()) != 0)
        return fail(SystemError(target));
    return SyncFolder(folder);
}

} // namespace qc
