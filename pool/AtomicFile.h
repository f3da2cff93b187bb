#pragma once

#include "pool/FileIo.h"
#include "pool/Result.h"

#include <functional>
#include <string>
#include <string_view>

namespace qc {

// Writes a whole new version of a file without ever exposing a partial one.
//
// What the path names decides how:
//   a regular file, or nothing yet   the content goes to a temporary file created
//       exclusively under a unique name in the file's folder, is synced, takes the old
//       file's mode and (where this process may set them) owner and group, is renamed
//       over the file in one step, and the folder is synced so that the rename itself
//       survives a crash;
//   a symbolic link (or a chain)     the file it finally leads to is replaced as above
//       (created in that file's folder when it does not exist yet); the links stay;
//   a character device or a pipe     the content is written straight to it (so a save
//       to /dev/stdout or /dev/null works); a pipe nobody reads from is refused at once
//       rather than waited on;
//   a descriptor this process has open (/dev/stdout, /dev/fd/N redirected to a file)
//       the content is written through the descriptor, and the file stays;
//   a folder, socket, block device   refused.
//
// On a reported failure the file holds its old content, except where that cannot be
// promised: then the error says that the new version was written (see the comments in
// the implementation for when).
//
// The new version also takes the old one's extended attributes, its access control list
// among them, so that a rewrite neither drops a permission given to someone nor widens the
// group's; where one cannot be given, the file is left as it was and the error names it.
//
// Each rewrite also removes the temporary files that earlier runs of this program left in
// the folder when they were killed. Only files provably made by a save are touched: the
// name of each ends in the number of the file (its inode) it was given to, the file
// belongs to this user, and no running save holds its lock. Any other file, whatever its
// name, stays.
//
// `write` receives the descriptor to write to and the path to name in its errors (the
// temporary file, or the target itself when it is written as a stream), and returns the
// first failure.
Status ReplaceFile(const std::string& target, const std::string& tempPrefix,
                   const std::function<Status(int fd, const std::string& tempPath)>& write);

// Replaces the file by these bytes, as ReplaceFile does: every export ends here.
Status WriteWholeFile(const std::string& target, std::string_view bytes);

// Whether anything exists at the path; an error when that cannot be found out.
Result<bool> FileExists(const std::string& path);

// The path of the file that ReplaceFile would replace or create for `target`: links
// followed to their end, a link to nothing yet included (the write creates its target).
// The path itself where a link cannot be read.
std::string FinalPath(const std::string& target);

// Refuses, naming the file, a file (links followed) that has more than one name: each name
// of a pool takes its own lock, so writers under two names would not wait for each other,
// and the first rewrite would part the names. The second name a killed save of this
// program gave the old version does not count; it is removed first where it may be.
Status CheckSingleName(const std::string& file);

} // namespace qc
