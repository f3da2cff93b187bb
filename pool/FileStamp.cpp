#include "pool/FileStamp.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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

} // namespace qc
