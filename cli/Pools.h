#pragma once

#include "cli/Outcome.h"
#include "pool/PoolLock.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace qc {
struct Primary;
}

// What every command does with the pool it is given and the files it writes.
namespace qc::cli {

// The pool argument as the program's start-up takes it, a sibling pool converted (and the
// user told so on `err`); a pool that is not there is refused.
Checked OpenNamedPool(Primary& p, const std::string& pool, std::ostream& err);

// The lock of the pool the argument names (of the copy a sibling pool is converted to),
// taken before the pool is first read, so that a change is based on the pool it changes
// and a writer started at the same time is waited for rather than read half-way. A pool
// that is not there is refused as OpenNamedPool refuses it; a lock that cannot be had is a
// failed file operation (`doing` leads its message), the pool left as it was.
Outcome<PoolLock> LockNamedPool(const std::string& pool, const char* doing);

// The output refused as one of the pool's own files, for the pool as named and for the
// copy that opening it would convert it to: checked before opening, since opening a
// sibling pool converts it, and a refused command should have written nothing.
Checked CheckTargetBeforeOpening(const std::string& pool, const std::string& target);

// The lines of a listing as printed: a line break after each.
std::string Joined(const std::vector<std::string>& lines);

} // namespace qc::cli
