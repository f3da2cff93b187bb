#include "pool/PoolLock.h"

#include "pool/FileIo.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace qc {
namespace {

constexpr std::chrono::milliseconds kPoll{20};

// The locks this thread holds: how often it took each, and the lock file's descriptor,
// which the last release closes.
struct Hold {
    int count = 0;
    UniqueFd fd;
    bool removeOnRelease = false;
};
thread_local std::unordered_map<std::string, Hold> tHolds;

// The hold of this thread on the open file, if it has one.
std::unordered_map<std::string, Hold>::iterator HoldOf(int fd) {
    struct stat file {};
    if (::fstat(fd, &file) != 0)
        return tHolds.end();
    for (auto held = tHolds.begin(); held != tHolds.end(); ++held) {
        struct stat other {};
        if (held->second.fd.IsOpen() && ::fstat(held->second.fd.Get(), &other) == 0 &&
            other.st_dev == file.st_dev && other.st_ino == file.st_ino)
            return held;
    }
    return tHolds.end();
}

std::filesystem::path Resolved(const std::string& file) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
    if (error)
        resolved = std::filesystem::absolute(file, error);
    return error ? std::filesystem::path(file) : resolved;
}

// What the holder writes into the lock file for those who wait: "PID NAME".
void WriteHolder(int fd) {
    const std::string line =
        std::to_string(::getpid()) + " " + program_invocation_short_name + "\n";
    if (::ftruncate(fd, 0) == 0)
        (void)PwriteFull(fd, line.data(), line.size(), 0, {});
}

// "quorumcraft-cli (process 4242)" as the lock file names its holder, or "another
// program" where it does not, or names a process that is gone.
std::string HolderOf(const std::string& lockPath) {
    const UniqueFd fd(::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    std::string text(256, '\0');
    auto got = fd.IsOpen() ? ReadFull(fd.Get(), text.data(), text.size(), lockPath)
                           : Result<std::size_t>(std::size_t{0});
    text.resize(got ? *got : 0);
    const std::size_t space = text.find(' ');
    const std::size_t end = text.find('\n');
    if (space == std::string::npos || end == std::string::npos || end < space ||
        text.find_first_not_of("0123456789") != space || space == 0 || space > 9)
        return "another program";
    const pid_t pid = static_cast<pid_t>(std::stol(text.substr(0, space)));
    if (::kill(pid, 0) != 0 && errno != EPERM)
        return "another program";
    const std::string name = text.substr(space + 1, end - space - 1);
    return (pid == ::getpid() ? "this program" : name) + " (process " + std::to_string(pid) + ")";
}

// Whether the name leads to another file than the open one, not following a link; false
// where that cannot be looked at, since nobody but the holder removes the name.
bool NameMovedOn(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    if (::fstat(fd, &open) != 0)
        return false;
    if (::lstat(path.c_str(), &named) != 0)
        return errno == ENOENT;
    return open.st_dev != named.st_dev || open.st_ino != named.st_ino;
}

// The folder refuses the lock file: the user may not add files there.
bool FolderRefuses(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// A file system that has no locks: the write goes ahead unprotected rather than never.
bool LocksUnsupported(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL;
}

} // namespace

std::string PoolLockPath(const std::string& file) {
    const std::filesystem::path resolved = Resolved(file);
    return (resolved.parent_path() / ("." + resolved.filename().string() + ".lock")).string();
}

Result<PoolLock> PoolLock::Acquire(const std::string& file, std::chrono::milliseconds patience) {
    const std::string key = PoolLockPath(file);
    if (auto held = tHolds.find(key); held != tHolds.end()) {
        ++held->second.count;
        return PoolLock(key);
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::string path = key;
        // O_NOFOLLOW: a link planted under the lock file's name must not lead our writes of
        // the holder into another file.
        UniqueFd fd(::open(
            path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
        const bool ownFile = fd.IsOpen();
        if (!ownFile) {
            if (!FolderRefuses(errno))
                return Error{file, "could not lock the file: " + SystemError(path).reason};
            path = Resolved(file).string();
            fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            // Nothing there, and nothing can be made there: there is no write to guard.
            if (!fd.IsOpen()) {
                tHolds[key].count = 1;
                return PoolLock(key);
            }
        } else if (Status regular = RequireRegularFile(fd.Get(), path); !regular) {
            return Error{file, "could not lock the file: " + regular.error().Message()};
        }
        // The path may have resolved to another name of a file this thread already holds
        // (a look-up along it failed): it is taken again rather than waited for.
        if (const auto held = HoldOf(fd.Get()); held != tHolds.end()) {
            ++held->second.count;
            return PoolLock(held->first);
        }
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 || LocksUnsupported(errno)) {
            // The holder before us removes the file as it lets go: a lock taken on a file
            // that no longer has the name is no lock, and the name is tried again.
            if (ownFile && NameMovedOn(fd.Get(), path))
                continue;
            if (ownFile)
                WriteHolder(fd.Get());
            Hold& hold = tHolds[key];
            hold.count = 1;
            hold.fd = std::move(fd);
            hold.removeOnRelease = ownFile;
            return PoolLock(key);
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Error{file, "could not lock the file: " + SystemError(path).reason};
        if (std::chrono::steady_clock::now() >= deadline)
            return Error{file, "the pool is busy: " + HolderOf(path) +
                                   " is changing it; try again when it has finished"};
        std::this_thread::sleep_for(kPoll);
    }
}

PoolLock::PoolLock(PoolLock&& other) noexcept : lockPath_(std::move(other.lockPath_)) {
    other.lockPath_.clear();
}

PoolLock& PoolLock::operator=(PoolLock&& other) noexcept {
    if (this != &other) {
        Release();
        lockPath_ = std::move(other.lockPath_);
        other.lockPath_.clear();
    }
    return *this;
}

PoolLock::~PoolLock() {
    Release();
}

void PoolLock::Release() {
    if (lockPath_.empty())
        return;
    const auto held = tHolds.find(lockPath_);
    lockPath_.clear();
    if (held == tHolds.end() || --held->second.count > 0)
        return;
    Hold& hold = held->second;
    // Removed before it is unlocked, so that whoever locks it next sees that it lost its
    // name and makes a new one, rather than two writers holding two files of one name.
    if (hold.removeOnRelease && !NameMovedOn(hold.fd.Get(), held->first))
        ::unlink(held->first.c_str());
    tHolds.erase(held);
}

Status CheckPoolWritable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? Status() : Status(SystemError(path));
    if (!S_ISREG(st.st_mode))
        return Status(); // refused as no regular file by whatever opens it
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == EROFS)
            return Error{path, "the file is on a read-only file system"};
        if (errno == EACCES || errno == EPERM)
            return Error{path, "the file is read-only"};
        return SystemError(path);
    }
    // Root may write anything, but a pool nobody may write was made read-only on purpose.
    if (::geteuid() == 0 && (st.st_mode & 0222) == 0)
        return Error{path, "the file is read-only"};
    return {};
}

Result<PoolLock> LockToWrite(const std::string& file) {
    auto lock = PoolLock::Acquire(file);
    if (!lock)
        return lock.error();
    if (Status writable = CheckPoolWritable(file); !writable)
        return writable.error();
    return lock;
}

} // namespace qc
