#pragma once

#include "cli/Outcome.h"

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

// What graft and import share: a pool that gains the people of another file.
namespace qc::cli {

// The pool and the file whose people it gains.
struct PoolAndFile {
    std::string pool;
    std::string file;
    int given = 0; // how many of the two were given, an empty name among them
};

// Declares the two file names of such a command on `command`, with no options.
void DeclarePoolAndFile(CLI::App& command, PoolAndFile& files, const char* fileName);
// A command that takes a pool and `second` ("a source"), refusing one more file name.
std::string TooManyFiles(const char* command, const char* second, const std::string& argument);
// Refuses a missing pool, then a missing file with `fileMissing`.
Checked CompletePoolAndFile(const PoolAndFile& files, const char* fileMissing);

// The pool to add people to, refused as input when it is not one to add to (read-only, or
// no whole number of records: a CSV or a text file given as POOL by mistake).
Checked RequirePoolToExtend(const std::string& pool, const char* doing);

// Refuses as input, nothing written, records to add that would take the pool past the
// most it may hold; `how` says what would ("adding them", "grafting"). Asked under the
// pool's lock, the count is the one the append will find.
Checked RequireRoom(const std::string& pool, long long adding, const char* how, const char* doing);

// What graft and import tell: how many people the pool gained. The people are in the pool
// whatever failed after them, so that is a warning on `err` beside the count and the
// command succeeded: a script that tried again would add them twice.
std::string Added(int added, const std::string& poolPath, const Status& loaded, std::ostream& err);

} // namespace qc::cli
