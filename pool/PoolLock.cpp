#include "pool/PoolLock.h"

#include "pool/FileIo.h"
#include "pool/ResolvedPath.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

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

// A file system that has no locks: the write goes ahead unprotected rather than never.
bool LocksUnsupported(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL;
}

// "root", or "user 4343" for a number the system has no name for.
std::string OwnerName(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    return "user " + std::to_string(uid);
}

// Why what has the lock file's name is no lock file to use: a link would lead the holder's
// line into the file it names (the pool itself, or any file of the user's), and a pipe,
// device or folder is not a file to lock. None of them was made by a writer, so the user
// may remove it.
std::optional<std::string> NoLockFile(const struct stat& st) {
    if (S_ISLNK(st.st_mode))
        return "is a symbolic link";
    if (S_ISDIR(st.st_mode))
        return "is a folder";
    if (S_ISFIFO(st.st_mode))
        return "is a pipe";
    if (S_ISSOCK(st.st_mode))
        return "is a socket";
    if (!S_ISREG(st.st_mode))
        return "is a device";
    if (st.st_nlink != 1)
        return "has " + std::to_string(st.st_nlink) + " names (hard links)";
    return std::nullopt;
}

// The lock file, open, and whether this writer made it: only a lock file that it made
// itself is written into and removed by it. Not open where there is nothing to guard.
struct LockFile {
    UniqueFd fd;
    bool made = false;
};

// The refusals of a lock: the pool is named as the file, the lock file and the remedy in
// the reason.
Error Refusal(const std::string& file, const std::string& lockPath, const std::string& why) {
    return Error{file, "its lock file " + lockPath + " " + why};
}

// Whether a write from this process to `file` could happen at all where its lock file
// cannot be made: none where the file is not there (and cannot be made either) or is not
// writable to this user; a rename over it cannot happen in that folder in any case.
bool CouldWriteInPlace(const std::string& file) {
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

// Makes the lock file, or opens the one there, refusing whatever is no lock file.
Result<LockFile> OpenLockFile(const std::string& file, const std::string& lockPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // O_EXCL: a name that exists, whatever it is or leads to, is never made ours.
        LockFile lock;
        lock.fd = UniqueFd(::open(
            lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
        if (lock.fd.IsOpen()) {
            lock.made = true;
            return lock;
        }
        const int made = errno;
        if (made == EROFS)
            return LockFile{}; // nobody writes on a read-only file system
        if (made == EACCES || made == EPERM) {
            // A folder the user may not add files to. A lock of anything else (the file
            // itself, which moves with a rename) would not keep out the writers who lock
            // the lock file, so a write that could still happen here is refused.
            if (!CouldWriteInPlace(file))
                return LockFile{};
            return Refusal(file, lockPath,
                           "cannot be made (" + std::generic_category().message(made) +
                               "); to change the pool, get permission to add files to its "
                               "folder, or move the pool to a folder of your own");
        }
        if (made != EEXIST)
            return Refusal(file, lockPath,
                           "cannot be made (" + std::generic_category().message(made) +
                               "); try again once that is put right");
        struct stat named {};
        if (::lstat(lockPath.c_str(), &named) != 0) {
            if (errno == ENOENT)
                continue; // its holder removed it just now: make it again
            return Refusal(file, lockPath,
                           "cannot be looked at (" + SystemError(lockPath).reason +
                               "); try again once that is put right");
        }
        if (auto why = NoLockFile(named))
            return Refusal(file, lockPath, *why + ", not a lock file; remove it and try again");
        // Read only: a lock needs no more, and a lock file this writer did not make (one
        // another user's writer holds, or one left by a writer that was killed) is never
        // written into.
        lock.fd = UniqueFd(
            ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!lock.fd.IsOpen()) {
            const int opened = errno;
            if (opened == ENOENT)
                continue;
            if (opened == EACCES || opened == EPERM)
                return Refusal(file, lockPath,
                               "belongs to " + OwnerName(named.st_uid) +
                                   " and this user may not open it; once no program is "
                                   "changing the pool, remove it and try again");
            if (opened == ELOOP)
                return Refusal(file, lockPath,
                               "is a symbolic link, not a lock file; remove it and try again");
            return Refusal(file, lockPath,
                           "cannot be opened (" + std::generic_category().message(opened) +
                               "); try again once that is put right");
        }
        // What was opened is what was looked at: a name swapped in between is looked at
        // again.
        struct stat open {};
        if (::fstat(lock.fd.Get(), &open) != 0)
            return Refusal(file, lockPath,
                           "cannot be looked at (" + SystemError(lockPath).reason +
                               "); try again once that is put right");
        if (open.st_dev != named.st_dev || open.st_ino != named.st_ino)
            continue;
        if (auto why = NoLockFile(open))
            return Refusal(file, lockPath, *why + ", not a lock file; remove it and try again");
        return lock;
    }
    return Refusal(file, lockPath,
                   "keeps changing while it is opened; try again once no other program is "
                   "changing the pool");
}

} // namespace

std::string PoolLockPath(const std::string& file) {
    // One key for one file, however its path is spelled and whether or not it exists yet:
    // two keys would be two locks, and two writers would not wait for each other.
    const std::filesystem::path resolved(ResolvedPath(file));
    return (resolved.parent_path() / ("." + resolved.filename().string() + ".lock")).string();
}

Result<PoolLock> PoolLock::Acquire(const std::string& file, std::chrono::milliseconds patience) {
    const std::string key = PoolLockPath(file);
    if (auto held = tHolds.find(key); held != tHolds.end()) {
        ++held->second.count;
        return PoolLock(key);
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    auto lock = OpenLockFile(file, key);
    for (;;) {
        if (!lock)
            return lock.error();
        // Nothing this process could write there: no lock is needed, and none is held.
        if (!lock->fd.IsOpen()) {
            tHolds[key].count = 1;
            return PoolLock(key);
        }
        const int fd = lock->fd.Get();
        // The path may have resolved to another name of a file this thread already holds
        // (a look-up along it failed): it is taken again rather than waited for.
        if (const auto held = HoldOf(fd); held != tHolds.end()) {
            ++held->second.count;
            return PoolLock(held->first);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || LocksUnsupported(errno)) {
            // The holder before us removes the file as it lets go: a lock taken on a file
            // that no longer has the name is no lock, and the name is tried again.
            if (NameMovedOn(fd, key)) {
                lock = OpenLockFile(file, key);
                continue;
            }
            if (lock->made)
                WriteHolder(fd);
            Hold& hold = tHolds[key];
            hold.count = 1;
            hold.removeOnRelease = lock->made;
            hold.fd = std::move(lock->fd);
            return PoolLock(key);
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Refusal(file, key,
                           "cannot be locked (" + SystemError(key).reason +
                               "); try again once that is put right");
        if (std::chrono::steady_clock::now() >= deadline)
            return Error{file, "the pool is busy: " + HolderOf(key) +
                                   " is changing it; try again when it has finished"};
        // The same file is waited for: one this writer made stays its own to remove.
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
