#pragma once

#include "pool/Result.h"

#include <string>

namespace qc {

// What tells one version of a file from another without reading it: the file it is
// (device and inode), its size and its modification time to the nanosecond. A file that
// was replaced, truncated or written since the stamp was taken almost always stamps
// differently; a missing file stamps as missing.
struct FileStamp {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file a path names, following links. A missing file is a stamp (not
// there); any other failure to look is an error naming the file.
Result<FileStamp> StampOf(const std::string& path);

// Whether two paths name the same existing file (device and inode, following links).
// A path that names no file is never the same as another.
bool SameFile(const std::string& a, const std::string& b);

// Whether writing to `target` would write to `file`: the same existing file, or, where
// `target` names no file yet, the same path as both resolve with links followed (a link
// to nothing yet followed to the file a write through it would create).
bool WritesTo(const std::string& target, const std::string& file);

} // namespace qc
