#include "pool/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qc {

Result<bool> FileExists(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    return SystemError(path);
}

namespace {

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

} // namespace

Status ReplaceFile(const std::string& target, const std::string& tempPrefix,
                   const std::function<Status(int fd, const std::string& tempPath)>& write) {
    const std::string folder = FolderFor(target);
    // The folder is opened first so that a folder we could not sync stops the operation
    // before anything changed.
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen())
        return SystemError(target);

    std::string pattern = (std::filesystem::path(folder) / (tempPrefix + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp creates the file exclusively (O_EXCL) under a fresh name, so neither a
    // leftover from an earlier crash nor a file placed there by someone else is reused.
    UniqueFd out(::mkostemp(name.data(), O_CLOEXEC));
    if (!out.IsOpen())
        return SystemError(target);
    const std::string tempPath(name.data());
    // Errors on the temporary file are told against the target: that is the file the user
    // asked to save, and the temporary one is gone by the time the error is shown.
    auto fail = [&](Error error) -> Status {
        out.Reset();
        ::unlink(tempPath.c_str());
        return error;
    };

    if (Status written = write(out.Get(), tempPath); !written) {
        Error error = written.error();
        if (error.file == tempPath)
            error.file = target;
        return fail(error);
    }

    // The new file takes the target's permissions, not mkstemp's 0600.
    struct stat st {};
    bool targetExists = true;
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return fail(SystemError(target));
        targetExists = false;
    }
    const mode_t mode = targetExists ? (st.st_mode & 07777) : NewFileMode();
    if (::fchmod(out.Get(), mode) != 0)
        return fail(SystemError(target));
    if (::fsync(out.Get()) != 0)
        return fail(SystemError(target));
    if (Status closed = out.Close(target); !closed)
        return fail(closed.error());

    // A second name for the old version, so that a folder sync that fails after the rename
    // can still put it back: a failed save must leave the original as it was.
    std::string backup;
    if (targetExists) {
        backup = tempPath + ".old";
        if (::link(target.c_str(), backup.c_str()) != 0) {
            if (!LinksUnsupported(errno))
                return fail(SystemError(target));
            backup.clear();
        }
    }
    auto dropBackup = [&] {
        if (!backup.empty())
            ::unlink(backup.c_str());
    };

    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        Error error = SystemError(target);
        dropBackup();
        return fail(error);
    }
    if (::fsync(dir.Get()) != 0 && !FolderSyncUnsupported(errno)) {
        Error error = SystemError(target);
        if (!backup.empty())
            ::rename(backup.c_str(), target.c_str());
        else if (!targetExists)
            ::unlink(target.c_str());
        ::fsync(dir.Get());
        return error;
    }
    dropBackup();
    return {};
}

} // namespace qc
