#pragma once

#include "pool/FileStamp.h"
#include "pool/Records.h"
#include "pool/Result.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qc {

// How the versions of one kind of file are told apart, and what a change during a reading
// of it is called.
struct Stamping {
    // 0: by the file's status alone (StampOf); otherwise with a hash of this many first
    // bytes too (ContentStampOf), for a small file whose every version has the same size.
    std::size_t ContentBytes = 0;
    // A missing file holds what an empty one holds, so a reading that found it missing
    // and left it empty (made it, as the profile editor's reading does) read one version.
    bool MissingIsEmpty = false;
    // The reason of the error that a change during a reading leaves.
    const char* ChangedWhileRead = "the file changed while it was read; try again";

    // The stamp of the file's version as it is now; a missing file stamps as missing.
    Result<FileStamp> Take(const std::string& path) const;
};

inline constexpr const char* PoolChangedWhileReadMessage =
    "the pool file changed while it was read; reload the pool and try again";

// The pool file: appended to and rewritten whole, so its status tells every version.
inline constexpr Stamping PoolStamping{0, true, PoolChangedWhileReadMessage};
// The attribute file: every version has the same size, and another program may rewrite
// it in place within one tick of the file system's clock; only its bytes, which are few,
// tell such a change.
inline constexpr Stamping AttributeStamping{
    AttributeRecordSize * AttributeCount, false,
    "the attribute file changed while it was read; try again"};

// What a reading between two stamps of its file read.
struct StampedReading {
    // The stamp of the one version of the file that was read: commands that later act on
    // what was read check the file against it first. None where the file changed during
    // the reading (what was read may mix two versions) or could not be stamped after it.
    std::optional<FileStamp> Stamp;
    // Why there is no stamp, naming the file; empty where there is one.
    Error Unstamped;
};

// Reads the file at `path` with `read` between two stamps taken by `stamping`. A failure
// of the first stamp is returned without reading, and a failure of `read` as it stands;
// otherwise what the reading read, stamped or not.
Result<StampedReading> ReadStamped(const std::string& path, const Stamping& stamping,
                                   const std::function<Status()>& read);

// What a window tells when it found a file changed by another program as it was about to
// act, read it again and did nothing: `file` names its kind ("The pool file"), `outcome`
// says what was not done.
std::string ReadAgainMessage(std::string_view file, const std::string& path,
                             std::string_view outcome);

} // namespace qc
