#pragma once

#include "pool/Result.h"

#include <string>

namespace qc {

// Switches a pool of the sibling product ("cwp" or "CWP" as the path's last three
// characters) to its own copy with the extension ".qcp" beside it, copying the sibling
// file byte for byte only when nothing exists there yet. Returns whether a copy was made;
// the caller then tells the user that the pool has been converted. A failed copy leaves
// poolPath as it was and returns the error; every other case switches poolPath.
Result<bool> ConvertPool(std::string& poolPath);

// The path ConvertPool switches to: the ".qcp" copy of a sibling pool, else the path.
std::string ConvertedPoolPath(const std::string& poolPath);

} // namespace qc
