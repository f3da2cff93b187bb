#pragma once

#include "pool/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qc {

// What tells one version of a file from another without reading it: the file it is
// (device and inode), its size, its modification time and the time of its last change to
// the nanosecond. The change time is the system's own: a writer that sets the
// modification time back (cp -p, touch -r, a restore) still moves it. A file that was
// replaced, truncated or written since the stamp was taken almost always stamps
// differently; a missing file stamps as missing. What the times cannot tell is a write
// within the same tick of the file system's clock (a few milliseconds) as the one before
// the stamp: for a small file that is rewritten in place at the same size, ContentStampOf
// tells that too.
struct FileStamp {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;
    long long changedSeconds = 0;
    long long changedNanoseconds = 0;
    // A hash of the file's first bytes in a stamp from ContentStampOf; 0 in any other.
    std::uint64_t content = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file a path names, following links. A missing file is a stamp (not
// there); any other failure to look is an error naming the file.
Result<FileStamp> StampOf(const std::string& path);
// StampOf with a hash of the first `maxBytes` bytes of a regular file, read in full each
// time: for a small file such as the attribute file, whose every version has the same
// size. The two kinds of stamp of a regular file never compare equal, so a caller keeps
// to one.
Result<FileStamp> ContentStampOf(const std::string& path, std::size_t maxBytes);

// Whether two paths name the same existing file (device and inode, following links).
// A path that names no file is never the same as another.
bool SameFile(const std::string& a, const std::string& b);

// Whether writing to `target` would write to `file`: the same existing file, or, where
// `target` names no file yet, the same path as both resolve with links followed (a link
// to nothing yet followed to the file a write through it would create).
bool WritesTo(const std::string& target, const std::string& file);

} // namespace qc
