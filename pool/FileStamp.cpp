#include "pool/FileStamp.h"

#include "pool/FileIo.h"
#include "pool/ResolvedPath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace qc {
namespace {

FileStamp StampOfStatus(const struct stat& st) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<long long>(st.st_size);
    stamp.modifiedSeconds = static_cast<long long>(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
    stamp.changedSeconds = static_cast<long long>(st.st_ctim.tv_sec);
    stamp.changedNanoseconds = static_cast<long long>(st.st_ctim.tv_nsec);
    return stamp;
}

// FNV-1a, 64 bits, never 0 (which stands for no hash): a change of the bytes alters it
// but for odds that do not matter beside a file system's clock.
std::uint64_t HashOf(const char* data, std::size_t size) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (std::size_t k = 0; k < size; ++k) {
        hash ^= static_cast<unsigned char>(data[k]);
        hash *= 0x100000001B3ull;
    }
    return hash == 0 ? 1 : hash;
}

} // namespace

Result<FileStamp> StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return FileStamp{};
        return Error{path, std::strerror(errno)};
    }
    return StampOfStatus(st);
}

Result<FileStamp> ContentStampOf(const std::string& path, std::size_t maxBytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return FileStamp{};
        return Error{path, std::strerror(errno)};
    }
    // Only a regular file is read: a FIFO or a device would keep the reading waiting or
    // never end. Whoever reads such a file refuses it by name.
    if (!S_ISREG(st.st_mode))
        return StampOfStatus(st);
    auto opened = OpenRegularForReading(path, IfMissing::GiveNothing);
    if (!opened)
        return opened.error();
    if (!opened->IsOpen())
        return FileStamp{}; // removed since
    // The stamp of the file that is read, whatever the path names by now.
    if (::fstat(opened->Get(), &st) != 0)
        return SystemError(path);
    FileStamp stamp = StampOfStatus(st);
    std::vector<char> bytes(std::min<std::size_t>(maxBytes, static_cast<std::size_t>(stamp.size)));
    auto got = ReadFull(opened->Get(), bytes.data(), bytes.size(), path);
    if (!got)
        return got.error();
    stamp.content = HashOf(bytes.data(), *got);
    return stamp;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool WritesTo(const std::string& target, const std::string& file) {
    const auto stamp = StampOf(target);
    if (stamp && !stamp->exists) {
        // A link to nothing yet is followed as the write follows it, to the file it
        // creates: "out.png -> Pool.qca" would create the attribute file.
        return ResolvedPath(target) == ResolvedPath(file);
    }
    return SameFile(target, file);
}

} // namespace qc
