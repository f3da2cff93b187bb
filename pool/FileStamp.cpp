#include "pool/FileStamp.h"

#include "pool/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace qc {

Result<FileStamp> StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return FileStamp{};
        return Error{path, std::strerror(errno)};
    }
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<long long>(st.st_size);
    stamp.modifiedSeconds = static_cast<long long>(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
    return stamp;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

namespace {

// The path as it would resolve, links followed as far as they exist; empty when it cannot
// be worked out (then no path equals it). Made absolute first: a relative path none of
// whose parts exists would otherwise stay relative, and "Pool.qca" would differ from
// "./Pool.qca".
std::string Resolved(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return {};
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return error ? std::string() : resolved.string();
}

} // namespace

bool WritesTo(const std::string& target, const std::string& file) {
    const auto stamp = StampOf(target);
    if (stamp && !stamp->exists) {
        // A link to nothing yet is followed as the write follows it, to the file it
        // creates: "out.png -> Pool.qca" would create the attribute file.
        const std::string resolved = Resolved(FinalPath(target));
        return !resolved.empty() && resolved == Resolved(FinalPath(file));
    }
    return SameFile(target, file);
}

} // namespace qc
