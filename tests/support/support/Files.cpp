/*
 * Writes and reads test files whole, and locks a file against writes: by its mode, and by the file
 * system's immutable flag where the mode alone does not stop this process.
 */
#include "support/Files.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/fs.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qc::test {
namespace {

bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read first so that setting or clearing the immutable bit keeps all the others;
    // any failed ioctl, like a failed open, gives false, and the descriptor is closed either way.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush())
        throw std::runtime_error("cannot write test file " + path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool LockFile(const std::string& path) {
    ::chmod(path.c_str(), 0444);
    // Once the mode alone refuses writing, the immutable flag is not tried.
    if (::access(path.c_str(), W_OK) != 0)
        return true;
    return SetImmutable(path, true);
}

void UnlockFile(const std::string& path) {
    SetImmutable(path, false);
    ::chmod(path.c_str(), 0644);
}

} // namespace qc::test
