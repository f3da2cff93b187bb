#pragma once

#include "pool/FileIo.h"
#include "pool/Result.h"

#include <functional>
#include <string>

namespace qc {

// Writes a whole new version of a file without ever exposing a partial one: the content
// goes to a temporary file created exclusively under a unique name in the target's
// folder, is synced, renamed over the target in one step, and the folder is synced so
// that the rename itself survives a crash. On any failure the temporary file is removed,
// the target is as it was (a failed folder sync puts the old version back), and the error
// names the target and the reason.
//
// `write` receives the temporary file's descriptor and returns the first failure.
Status ReplaceFile(const std::string& target, const std::string& tempPrefix,
                   const std::function<Status(int fd, const std::string& tempPath)>& write);

// Whether anything exists at the path; an error when that cannot be found out.
Result<bool> FileExists(const std::string& path);

} // namespace qc
