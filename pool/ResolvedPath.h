#pragma once

#include <string>

namespace qc {

// The one spelling of the file a path names, or would name once a write makes it: made
// absolute, the links that exist followed (a link to nothing yet followed to the file a
// write through it creates), "." and ".." gone. "P.qcp", "./P.qcp", its absolute path and
// a path through a link to its folder resolve alike, whether or not the file is there
// yet; the pool's lock and the check that a write would reach a pool's file both go by
// it. Where a part of the path cannot be looked at, the absolute path as spelled, made
// normal; the path as given where not even that can be worked out.
std::string ResolvedPath(const std::string& path);

} // namespace qc
