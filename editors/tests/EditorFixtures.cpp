/*
 * Test helpers over real files in a per-process temporary folder. They write pools from records,
 * read a file's bytes, and make a file unwritable and writable again.
 */
#include "EditorFixtures.h"

#include "pool/PoolFile.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qc::editortest {
namespace {

// Sets or clears the immutable attribute through the Linux flag ioctls, keeping the other flags.
// Returns false when the file cannot be opened or either ioctl fails, as happens without the
// privilege that attribute needs.
bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

ScratchFolder::ScratchFolder(const std::string& tag)
    : dir_(std::filesystem::temp_directory_path() /
           ("qc-editors-" + tag + "-" + std::to_string(::getpid()))) {
    // The process id in the name keeps concurrent runs apart; a folder left under the same name by
    // an earlier run is cleared first.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

ProfileRecord Person(const char* first, const char* last, const char* position) {
    ProfileRecord r;
    r.FirstName.Store(first);
    r.LastName.Store(last);
    r.Position.Store(position);
    r.Notes.Store("");
    SetProfileFlags(r);
    return r;
}

void WritePool(const std::string& path, const std::vector<ProfileRecord>& records) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const ProfileRecord& r : records) {
        std::array<char, ProfileRecordSize> bytes{};
        EncodeProfile(r, bytes);
        out.write(bytes.data(), bytes.size());
    }
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool LockFile(const std::string& path) {
    ::chmod(path.c_str(), 0444);
    // Mode bits alone stop writes for most users. When the file is still writable, as for a
    // privileged user, the immutable flag is tried and its result is returned.
    if (::access(path.c_str(), W_OK) != 0)
        return true;
    return SetImmutable(path, true);
}

void UnlockFile(const std::string& path) {
    SetImmutable(path, false);
    ::chmod(path.c_str(), 0644);
}

} // namespace qc::editortest
