#include "pool/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace qc {

Status WriteWholeFile(const std::string& target, std::string_view bytes) {
    return ReplaceFile(target, "TempExport", [&](int fd, const std::string& tempPath) {
        return WriteAll(fd, bytes.data(), bytes.size(), tempPath);
    });
}

Result<bool> FileExists(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    return SystemError(path);
}

namespace {

// Every name this program gives its temporary files begins with one of these and a dot.
constexpr const char* kTemporaryPrefixes[] = {"TempQcpDB.dat", "TempQcaDB.dat", "TempRules",
                                              "TempExport",    "TempPrintout",  "TempLog",
                                              "TempChart"};
// As many links as the kernel itself follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;
// How often a fresh name is tried when one is taken by a file that is not ours.
constexpr int kTemporaryAttempts = 8;
// The second name of the old version: the temporary file's name, this, and the old
// file's own number.
constexpr std::string_view kOldMark = ".old.";

std::string Reason(int error) {
    return std::generic_category().message(error);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string FolderFor(const std::string& target) {
    const std::filesystem::path parent = std::filesystem::path(target).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// The process's file creation mask, read once during static initialisation, before main
// and so before any thread exists. Reading it means setting it: a thread creating a file
// while it was briefly changed would get the wrong mode, so it is never read again.
const mode_t kCreationMask = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}();

mode_t NewFileMode() {
    return 0666 & ~kCreationMask;
}

// Some file systems cannot sync a folder at all; there the rename is as durable as the
// file system makes it, and refusing every save would help nobody.
bool FolderSyncUnsupported(int error) {
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP;
}

// File systems without hard links (FAT on a memory stick) cannot keep the old version.
bool LinksUnsupported(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP;
}

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A file's number as it is written into a name: decimal, no leading zero.
std::optional<unsigned long long> NumberIn(std::string_view text) {
    unsigned long long number = 0;
    if (text.empty() || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// The names a save gives its files carry the proof that it made them:
//   PREFIX.RRRRRR.INODE             the temporary file, INODE being its own number;
//   PREFIX.RRRRRR[.INODE].old.OLD   the second name of the old version, OLD being the
//                                   old file's number;
// with RRRRRR six random letters or digits. The number a name proves (the last one), or
// none for a name that is not of this form (a user's "TempLog.backup", or a temporary
// file of a file system where the name could not be given).
std::optional<unsigned long long> ProvenNumber(std::string_view name) {
    for (const std::string_view prefix : kTemporaryPrefixes) {
        if (name.size() <= prefix.size() + 8 || !name.starts_with(prefix) ||
            name[prefix.size()] != '.')
            continue;
        std::string_view rest = name.substr(prefix.size() + 1);
        if (!std::all_of(rest.begin(), rest.begin() + 6, IsLetterOrDigit) || rest[6] != '.')
            continue;
        rest.remove_prefix(6);
        if (const std::size_t old = rest.find(kOldMark); old != std::string_view::npos) {
            if (old != 0 && !NumberIn(rest.substr(1, old - 1)))
                continue;
            return NumberIn(rest.substr(old + kOldMark.size()));
        }
        return NumberIn(rest.substr(1));
    }
    return std::nullopt;
}

bool IsOldVersionName(std::string_view name) {
    return name.find(kOldMark) != std::string_view::npos;
}

// The names in the folder of the form a save gives its files, with the number each proves.
std::vector<std::pair<std::string, unsigned long long>> ProvenNames(int dirFd) {
    std::vector<std::pair<std::string, unsigned long long>> names;
    const int scanFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (scanFd < 0)
        return names;
    DIR* scan = ::fdopendir(scanFd);
    if (!scan) {
        ::close(scanFd);
        return names;
    }
    ::rewinddir(scan);
    while (const dirent* entry = ::readdir(scan))
        if (const auto number = ProvenNumber(entry->d_name))
            names.emplace_back(entry->d_name, *number);
    ::closedir(scan);
    return names;
}

// A save that is killed leaves its temporary file, and perhaps the second name of the old
// version, behind: for a pool a full copy each time. One goes only when all of this holds:
// its name is of our form and the number in it is the file's own (so no file that merely
// has such a name), it is a regular file of this user (never another user's, even for
// root), and its lock can be taken (a running save holds it) while the name still leads
// to the file that was locked. Anything that cannot be looked at is left alone: a leftover
// kept costs space, a file removed that was not ours would cost its owner.
void RemoveLeftovers(int dirFd) {
    for (const auto& [name, number] : ProvenNames(dirFd)) {
        struct stat named {};
        if (::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode) || named.st_ino != number || named.st_uid != ::geteuid())
            continue;
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        UniqueFd file(::openat(dirFd, name.c_str(), O_RDONLY | flags));
        if (!file.IsOpen() && errno == EACCES) // a locked file need not be readable
            file = UniqueFd(::openat(dirFd, name.c_str(), O_WRONLY | flags));
        struct stat locked {};
        if (!file.IsOpen() || ::fstat(file.Get(), &locked) != 0 || !SameFile(locked, named))
            continue;
        if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !SameFile(locked, named))
            continue;
        ::unlinkat(dirFd, name.c_str(), 0);
    }
}

// The file a chain of symbolic links finally leads to: the path itself when it is not a
// link, and the path a dangling link names when nothing is there yet. A relative link is
// read against the folder of the link that holds it.
//
// A link in this process's descriptor folder (/dev/stdout, /dev/fd/N, /proc/self/fd/N)
// names an open descriptor rather than a file; `descriptor` is then its number. Replacing
// the file it leads to would cut it off from the descriptor: the program's own output to
// it would go to a file nobody can see any more.
struct FinalFile {
    std::string path;
    int descriptor = -1;
};

int OwnDescriptor(const std::string& link) {
    const std::filesystem::path path(link);
    std::vector<char> folder(PATH_MAX);
    const std::string parent = path.parent_path().empty() ? "." : path.parent_path().string();
    if (!::realpath(parent.c_str(), folder.data()) ||
        std::string(folder.data()) != "/proc/" + std::to_string(::getpid()) + "/fd")
        return -1;
    const std::string name = path.filename().string();
    if (name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(name);
}

Result<FinalFile> FinalTarget(const std::string& target) {
    std::string path = target;
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return FinalFile{path};
            return SystemError(target);
        }
        if (!S_ISLNK(st.st_mode))
            return FinalFile{path};
        if (const int descriptor = OwnDescriptor(path); descriptor >= 0)
            return FinalFile{path, descriptor};
        std::vector<char> text(PATH_MAX);
        const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
        if (n < 0)
            return SystemError(target);
        if (static_cast<std::size_t>(n) == text.size())
            return Error{target, Reason(ENAMETOOLONG)};
        const std::filesystem::path next(std::string(text.data(), static_cast<std::size_t>(n)));
        path = next.is_absolute() ? next.string()
                                  : (std::filesystem::path(path).parent_path() / next).string();
    }
    return Error{target, Reason(ELOOP)};
}

// Why a file of this kind is not saved to.
Error Refusal(const std::string& target, mode_t mode) {
    if (S_ISDIR(mode))
        return Error{target, "is a folder"};
    if (S_ISSOCK(mode))
        return Error{target, "is a socket, not a file"};
    if (S_ISBLK(mode))
        return Error{target, "is a disk device, not a file"};
    return Error{target, "is not a regular file"};
}

// Writing to a pipe whose reader went away raises SIGPIPE, which ends the whole program
// unless it is handled. For the time of a stream save it is blocked in this thread, so
// the write fails with "Broken pipe" and the save reports it like any other failure; one
// raised meanwhile is taken back before the old signal mask returns.
class SigPipeBlocked {
public:
    SigPipeBlocked() {
        ::sigemptyset(&pipe_);
        ::sigaddset(&pipe_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
        sigset_t pending;
        ::sigpending(&pending);
        pendingBefore_ = ::sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigPipeBlocked() {
        sigset_t pending;
        if (!pendingBefore_ && ::sigpending(&pending) == 0 &&
            ::sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            ::sigtimedwait(&pipe_, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigPipeBlocked(const SigPipeBlocked&) = delete;
    SigPipeBlocked& operator=(const SigPipeBlocked&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool pendingBefore_ = false;
};

// A device or a pipe cannot be replaced, and must not be: the content goes straight to
// it. It is opened without blocking first, because opening a pipe nobody reads from
// would otherwise wait until somebody does, which may be never.
Status WriteStream(const std::string& target,
                   const std::function<Status(int fd, const std::string& tempPath)>& write) {
    UniqueFd out(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!out.IsOpen()) {
        if (errno == ENXIO) {
            struct stat st {};
            if (::stat(target.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
                return Error{target, "is a pipe that no program is reading from"};
        }
        return SystemError(target);
    }
    // It was looked at by name before it was opened: if it became something else since,
    // writing from its start without truncating would damage a file.
    struct stat st {};
    if (::fstat(out.Get(), &st) != 0)
        return SystemError(target);
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
        return Error{target, "changed while it was being saved to; try again"};
    // Writes block again, so that a slow reader gets everything rather than a short write.
    const int flags = ::fcntl(out.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(out.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return SystemError(target);
    const SigPipeBlocked noSignal;
    if (Status written = write(out.Get(), target); !written)
        return written;
    return out.Close(target);
}

// A file this process has open is written through its descriptor, at its offset, as a
// program writes to its standard output: shared with it, not replaced under it.
Status WriteToDescriptor(const std::string& target, int descriptor,
                         const std::function<Status(int fd, const std::string& tempPath)>& write) {
    UniqueFd out(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
    if (!out.IsOpen())
        return SystemError(target);
    const SigPipeBlocked noSignal;
    if (Status written = write(out.Get(), target); !written)
        return written;
    return out.Close(target);
}

// A fresh temporary file in the folder, locked, under a name that proves it ours (see
// ProvenNumber). The file is made without a name (O_TMPFILE), locked and only then given
// its name, so that a save killed at any point leaves either nothing or a file that the
// next save may prove abandoned and remove. It is written through a descriptor opened by
// that name; `lock` keeps the lock. On a file system without unnamed files it is made by
// mkstemp and renamed to its proven name at once; where even that rename cannot be had
// the mkstemp name stays (a file that no clean-up will ever take for a leftover). On a
// file system without locks it stays unlocked: saving matters more than the protection.
struct Temporary {
    UniqueFd fd;
    UniqueFd lock;
    std::string path;
};

std::string RandomLetters() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string letters(6, '\0');
    for (char& c : letters)
        c = kLetters[pick(random)];
    return letters;
}

// Whether O_TMPFILE failed only because this file system (or kernel) has no unnamed files.
bool UnnamedFilesUnsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// Gives the unnamed file `fd` the name `name` in the folder: through its entry in
// /proc/self/fd, which needs no privilege, else (no /proc) by the descriptor itself.
int LinkUnnamed(int fd, int dirFd, const std::string& name) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, proc.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return -1;
    return ::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH);
}

Result<Temporary> CreateNamed(const std::string& folder, int dirFd, const std::string& prefix,
                              const std::string& target, UniqueFd unnamed) {
    // A file nobody else can have seen yet: only a file system without locks refuses.
    (void)::flock(unnamed.Get(), LOCK_EX | LOCK_NB);
    struct stat mine {};
    if (::fstat(unnamed.Get(), &mine) != 0)
        return SystemError(target);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        const std::string name = prefix + "." + RandomLetters() + "." + std::to_string(mine.st_ino);
        if (LinkUnnamed(unnamed.Get(), dirFd, name) != 0) {
            if (errno == EEXIST)
                continue; // somebody's file of that very name: another name
            if (LinksUnsupported(errno))
                return Temporary{}; // a named file is made instead
            return SystemError(target);
        }
        // A failure past this point removes the name again, where it still leads to our file.
        const auto giveUp = [&](Error error) -> Result<Temporary> {
            struct stat named {};
            if (::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                SameFile(mine, named))
                ::unlinkat(dirFd, name.c_str(), 0);
            return error;
        };
        Temporary temp{
            UniqueFd(::openat(dirFd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC)),
            std::move(unnamed), (std::filesystem::path(folder) / name).string()};
        struct stat named {};
        if (!temp.fd.IsOpen() || ::fstat(temp.fd.Get(), &named) != 0)
            return giveUp(SystemError(target));
        if (!SameFile(mine, named))
            return giveUp(Error{target, "the temporary file was replaced by another program "
                                        "while it was made"});
        return temp;
    }
    return Error{target, "could not name a temporary file in the folder: the names are taken"};
}

Result<Temporary> CreateTemporary(const std::string& folder, int dirFd, const std::string& prefix,
                                  const std::string& target) {
    UniqueFd unnamed(::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (unnamed.IsOpen()) {
        auto named = CreateNamed(folder, dirFd, prefix, target, std::move(unnamed));
        if (!named || named->fd.IsOpen())
            return named;
    } else if (!UnnamedFilesUnsupported(errno)) {
        return SystemError(target);
    }

    const std::string pattern = (std::filesystem::path(folder) / (prefix + ".XXXXXX")).string();
    std::vector<char> made(pattern.begin(), pattern.end());
    made.push_back('\0');
    // mkstemp creates the file exclusively (O_EXCL) under a fresh name, so neither a
    // leftover from an earlier crash nor a file placed there by someone else is reused.
    Temporary temp{UniqueFd(::mkostemp(made.data(), O_CLOEXEC)), UniqueFd(), made.data()};
    if (!temp.fd.IsOpen())
        return SystemError(target);
    (void)::flock(temp.fd.Get(), LOCK_EX | LOCK_NB);
    struct stat mine {};
    if (::fstat(temp.fd.Get(), &mine) != 0) {
        ::unlink(temp.path.c_str());
        return SystemError(target);
    }
    const std::string proven = temp.path + "." + std::to_string(mine.st_ino);
    if (::renameat2(AT_FDCWD, temp.path.c_str(), AT_FDCWD, proven.c_str(), RENAME_NOREPLACE) == 0)
        temp.path = proven;
    return temp;
}

// The access control list: the one attribute a new file may bring along from its folder's
// default list, which the old version may not have.
constexpr const char* kAccessAcl = "system.posix_acl_access";

// Reads a list or a value that may grow between asking its size and reading it; on a
// failure, nothing, and `error` says why.
template <typename Read> std::optional<std::string> ReadGrowing(Read read, int& error) {
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) {
            error = errno;
            return std::nullopt;
        }
        std::string bytes(static_cast<std::size_t>(size), '\0');
        const ssize_t got = read(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return bytes;
        }
        if (errno != ERANGE) {
            error = errno;
            return std::nullopt;
        }
    }
}

std::vector<std::string> NamesIn(const std::string& list) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find('\0', at), list.size());
        if (end > at)
            names.emplace_back(list, at, end - at);
        at = end + 1;
    }
    return names;
}

// Gives the new version `to` the extended attributes of the old one at `from`, its access
// control list among them, and takes from it an access control list the old one did not
// have. A file system without them has none to keep.
Status KeepAttributes(const std::string& from, int to, const std::string& target) {
    const auto unsupported = [](int error) { return error == ENOTSUP || error == EOPNOTSUPP; };
    int error = 0;
    const auto list = ReadGrowing(
        [&](char* data, std::size_t size) { return ::llistxattr(from.c_str(), data, size); },
        error);
    if (!list) {
        if (unsupported(error))
            return {};
        return Error{target, Reason(error)};
    }
    const std::vector<std::string> names = NamesIn(*list);
    const auto cannotKeep = [&](const std::string& name, int why) {
        return Error{target, "its extended attribute " + name + " could not be kept (" +
                                 Reason(why) + "), so the file was left as it was"};
    };
    for (const std::string& name : names) {
        const auto value = ReadGrowing(
            [&](char* data, std::size_t size) {
                return ::lgetxattr(from.c_str(), name.c_str(), data, size);
            },
            error);
        if (!value) {
            if (error == ENODATA)
                continue; // removed meanwhile
            return cannotKeep(name, error);
        }
        const auto present = ReadGrowing(
            [&](char* data, std::size_t size) { return ::fgetxattr(to, name.c_str(), data, size); },
            error);
        if (present == value)
            continue; // given already (a label the system gives every new file)
        if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) {
            const int why = errno;
            return cannotKeep(name, why);
        }
    }
    if (std::find(names.begin(), names.end(), kAccessAcl) == names.end() &&
        ::fremovexattr(to, kAccessAcl) != 0) {
        const int why = errno;
        if (why != ENODATA && !unsupported(why))
            return cannotKeep(kAccessAcl, why);
    }
    return {};
}

Status ReplaceRegular(const std::string& target, const std::string& path, const struct stat* old,
                      const std::string& tempPrefix,
                      const std::function<Status(int fd, const std::string& tempPath)>& write) {
    const std::string folder = FolderFor(path);
    // The folder is opened first so that a folder we could not sync stops the operation
    // before anything changed.
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen())
        return SystemError(target);
    RemoveLeftovers(dir.Get());

    auto created = CreateTemporary(folder, dir.Get(), tempPrefix, target);
    if (!created)
        return created.error();
    UniqueFd out = std::move(created->fd);
    const std::string tempPath = created->path;
    // The lock lives with this descriptor until the end: `out` is closed before the rename,
    // so that a failure only a close reports is seen. Without a descriptor of its own, a
    // second descriptor of `out`'s open file takes it over.
    UniqueFd hold = std::move(created->lock);
    // Errors on the temporary file are told against the target: that is the file the user
    // asked to save, and the temporary one is gone by the time the error is shown.
    auto fail = [&](Error error) -> Status {
        ::unlink(tempPath.c_str());
        out.Reset();
        return error;
    };

    if (Status written = write(out.Get(), tempPath); !written) {
        Error error = written.error();
        if (error.file == tempPath)
            error.file = target;
        return fail(error);
    }

    // The new file takes the old one's owner and group where this process may give them
    // (root may; others get EPERM, and so does root where the file system maps it to
    // nobody, as NFS does), and then its permissions, not mkstemp's 0600. The owner comes
    // first because changing it clears the set-user and set-group bits. A file that would
    // change hands is not replaced: its owner would lose it to whoever saved last.
    if (old) {
        struct stat mine {};
        if (::fstat(out.Get(), &mine) != 0)
            return fail(SystemError(target));
        if ((mine.st_uid != old->st_uid || mine.st_gid != old->st_gid) &&
            ::fchown(out.Get(), old->st_uid, old->st_gid) != 0) {
            if (errno != EPERM)
                return fail(SystemError(target));
            if (mine.st_uid != old->st_uid)
                return fail(Error{target, "the file belongs to another user, and replacing it "
                                          "would make it yours; it was left as it was"});
            // The group alone may still be given: one the user belongs to.
            if (::fchown(out.Get(), static_cast<uid_t>(-1), old->st_gid) != 0 && errno != EPERM)
                return fail(SystemError(target));
        }
    }
    // Before the mode: setting the mode after the access control list sets the list's mask
    // from the same group bits it had, where the other order would recompute them.
    if (old)
        if (Status kept = KeepAttributes(path, out.Get(), target); !kept)
            return fail(kept.error());
    const mode_t mode = old ? (old->st_mode & 07777) : NewFileMode();
    if (::fchmod(out.Get(), mode) != 0)
        return fail(SystemError(target));
    if (::fsync(out.Get()) != 0)
        return fail(SystemError(target));
    if (!hold.IsOpen())
        hold = UniqueFd(::fcntl(out.Get(), F_DUPFD_CLOEXEC, 0));
    if (Status closed = out.Close(target); !closed)
        return fail(closed.error());

    // A second name for the old version, so that a folder sync that fails after the rename
    // can still put it back: a failed save must leave the original as it was. The old
    // version is locked before it gets that name, so that no other run's clean-up takes
    // the name for a killed run's leftover. Where it cannot be locked (a lock held by
    // someone else, no read permission) the save goes on: the name is then only as safe
    // as before there was any clean-up.
    std::string backup;
    UniqueFd oldLock;
    if (old) {
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        oldLock = UniqueFd(::open(path.c_str(), O_RDONLY | flags));
        if (!oldLock.IsOpen() && errno == EACCES)
            oldLock = UniqueFd(::open(path.c_str(), O_WRONLY | flags));
        if (oldLock.IsOpen() && ::flock(oldLock.Get(), LOCK_EX | LOCK_NB) != 0)
            oldLock.Reset();
        // The old file's number makes the name provably ours (see ProvenNumber).
        backup = tempPath + std::string(kOldMark) + std::to_string(old->st_ino);
        if (::link(path.c_str(), backup.c_str()) != 0) {
            if (!LinksUnsupported(errno))
                return fail(SystemError(target));
            backup.clear();
        }
    }

    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        Error error = SystemError(target);
        if (!backup.empty())
            ::unlink(backup.c_str());
        return fail(error);
    }

    // The new version is in place. If the folder sync fails, the rename may not survive a
    // crash, and a failure must be reported; the old version is put back so that what the
    // failure says (nothing was saved) is true. Where it cannot be put back, the error
    // says so instead:
    //   - without a hard link (a file system that has none) the old version has no name
    //     any more and is gone;
    //   - the rename that would put it back may itself fail (the second name is then
    //     removed, or failing that, left unlocked for the next save's clean-up).
    // A file that did not exist before is removed again, for the same reason.
    if (::fsync(dir.Get()) != 0 && !FolderSyncUnsupported(errno)) {
        const std::string reason = Reason(errno);
        const Error unsure{
            target, "the new version was written but may not survive a crash: " + reason, {}, true};
        if (!old) {
            if (::unlink(path.c_str()) != 0)
                return unsure;
        } else if (backup.empty()) {
            return unsure;
        } else if (::rename(backup.c_str(), path.c_str()) != 0) {
            ::unlink(backup.c_str());
            return unsure;
        }
        ::fsync(dir.Get());
        return Error{target, reason};
    }

    // The second name of the old version is a full copy of what the user replaced (for a
    // pool, profiles they deleted). A save that left it would look clean while the old
    // data stays on disk, so its failure is reported, saying what is where. The new
    // version is not taken back: it is in place and durable, and putting the old one back
    // would need the same folder that just refused a change.
    if (!backup.empty() && ::unlink(backup.c_str()) != 0)
        return Error{target,
                     "the new version is in place, but the copy of the old version "
                     "could not be removed (" +
                         Reason(errno) + "): " + backup,
                     {},
                     true};
    return {};
}

} // namespace

Status ReplaceFile(const std::string& target, const std::string& tempPrefix,
                   const std::function<Status(int fd, const std::string& tempPath)>& write) {
    if (target.empty())
        return Error{"", "no file name given"};

    struct stat st {};
    bool exists = true;
    std::string path = target;
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return SystemError(target);
        exists = false;
    } else if (S_ISLNK(st.st_mode)) {
        // A link to a device or a pipe is written through, the way the system follows it;
        // that also covers /dev/stdout, whose link leads to an open descriptor rather than
        // to a name. A link to a file, or to nothing yet, is followed here to the file,
        // which is replaced in its own folder while the links stay as they are.
        struct stat followed {};
        if (::stat(target.c_str(), &followed) == 0 && !S_ISREG(followed.st_mode)) {
            st = followed;
        } else {
            auto final = FinalTarget(target);
            if (!final)
                return final.error();
            if (final->descriptor >= 0)
                return WriteToDescriptor(target, final->descriptor, write);
            path = final->path;
            if (::lstat(path.c_str(), &st) != 0) {
                if (errno != ENOENT)
                    return SystemError(target);
                exists = false;
            }
        }
    }

    if (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)))
        return WriteStream(target, write);
    if (exists && !S_ISREG(st.st_mode))
        return Refusal(target, st.st_mode);
    // "x/" or "." can only name a folder, even one that is not there.
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.empty() || name == "." || name == "..")
        return Error{target, "names a folder, not a file"};
    return ReplaceRegular(target, path, exists ? &st : nullptr, tempPrefix, write);
}

std::string FinalPath(const std::string& target) {
    auto final = FinalTarget(target);
    return final ? final->path : target;
}

Status CheckSingleName(const std::string& file) {
    auto final = FinalTarget(file);
    if (!final)
        return final.error();
    if (final->descriptor >= 0)
        return {};
    struct stat st {};
    if (::lstat(final->path.c_str(), &st) != 0)
        return errno == ENOENT ? Status{} : SystemError(file);
    if (!S_ISREG(st.st_mode) || st.st_nlink <= 1)
        return {};
    // A save killed after it gave the old version its second name leaves a name of this
    // very file: the clean-up removes it where it may, and one it may not (another user's
    // save killed) is still no name a writer would use.
    UniqueFd dir(::open(FolderFor(final->path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    nlink_t names = st.st_nlink;
    if (dir.IsOpen()) {
        RemoveLeftovers(dir.Get());
        if (::lstat(final->path.c_str(), &st) != 0)
            return SystemError(file);
        names = st.st_nlink;
        for (const auto& [name, number] : ProvenNames(dir.Get())) {
            struct stat other {};
            if (names > 1 && IsOldVersionName(name) && number == st.st_ino &&
                ::fstatat(dir.Get(), name.c_str(), &other, AT_SYMLINK_NOFOLLOW) == 0 &&
                SameFile(other, st))
                --names;
        }
    }
    if (names <= 1)
        return {};
    return Error{file, "the file has " + std::to_string(names) +
                           " names (hard links), and a change under one of them would part "
                           "it from the others; it was left as it was: copy it to a file of "
                           "its own and use the copy"};
}

} // namespace qc
