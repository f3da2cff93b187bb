/*
 * Brackets a caller's reading of a file between two stamps of it, so that the caller learns
 * whether it read one version. ReadStamped takes a stamp, runs the reading, takes a second stamp
 * and compares the two; Stamping::Take chooses how each stamp is taken.
 */
#include "pool/StampedRead.h"

namespace qc {

Result<FileStamp> Stamping::Take(const std::string& path) const {
    return ContentBytes == 0 ? StampOf(path) : ContentStampOf(path, ContentBytes);
}

Result<StampedReading> ReadStamped(const std::string& path, const Stamping& stamping,
                                   const std::function<Status()>& read) {
    const auto before = stamping.Take(path);
    if (!before)
        return before.error();
    if (Status done = read(); !done)
        return done.error();
    auto after = stamping.Take(path);
    if (!after)
        return StampedReading{std::nullopt, after.error()};
    // With MissingIsEmpty, a file that was absent before and is present with size 0 after counts
    // as one version, such as a reading that created the empty file; any other difference leaves
    // no stamp.
    const bool madeEmpty =
        stamping.MissingIsEmpty && !before->exists && after->exists && after->size == 0;
    if (*after != *before && !madeEmpty)
        return StampedReading{std::nullopt, Error{path, stamping.ChangedWhileRead}};
    return StampedReading{*after, Error{}};
}

std::string ReadAgainMessage(std::string_view file, const std::string& path,
                             std::string_view outcome) {
    return std::string(file) + " " + path +
           " was changed by another program; it has been read again. " + std::string(outcome);
}

} // namespace qc
