#pragma once

#include "editors/EditorText.h"
#include "pool/Result.h"
#include "session/Primary.h"

#include <string>
#include <vector>

namespace qc {

// The pool a path from the command line names: a path that still arrives enclosed in one
// pair of double quotes loses them; any other path is taken as it is.
std::string PoolPathFromArgument(const std::string& argument);

// The folder the default pool may be kept in beside the program: its own folder while it
// runs from the folder it was built into (as ./run.sh starts it), and none ("") once it is
// installed or copied elsewhere, so that an installed program writes nothing beside itself
// whatever the prefix it was installed under.
std::string ProgramPoolFolder(const std::string& programFolder, const std::string& buildFolder);

// General.qcp in the program folder, or in the user's data folder (created when missing)
// when there is no program folder or it cannot be written.
std::string DefaultPoolPath(const std::string& programFolder, const std::string& dataFolder);

// Whether files can be created in that folder.
bool FolderWritable(const std::string& folder);

// The start-up: PoolPath from the first command-line argument (the program's name is not
// among `arguments`) or the default pool, the conversion of a sibling pool named there,
// and the splash flag. Returns whether a converted copy was made, so that the caller
// tells the user. A named pool that cannot be converted or opened (a folder, a file that
// cannot be read) is not the open pool: PoolPath is the default pool, and the failure is
// returned saying so.
// A named file whose records do not look like a pool's is opened only when `ask` agrees
// to QuestionBeforeOpening's question (without `ask`, as by the command line tool, it is
// not asked); No opens the default pool, and the start-up is Declined.
Result<bool> StartUp(Primary& p, const std::vector<std::string>& arguments,
                     const std::string& programFolder, const std::string& dataFolder,
                     const Ask& ask = {});

// The start-up's opening of the pool a command-line argument names, without a default
// pool to fall back on (as the command line tool opens it): PoolPath from the argument,
// a sibling pool converted, then looked at as StartUp looks at it. Returns whether a
// converted copy was made; a pool that cannot be converted or opened is refused naming
// it, and so is one that `ask` declines (Declined). PoolPath is the argument's pool
// either way.
Result<bool> OpenPoolArgument(Primary& p, const std::string& argument, const Ask& ask = {});

inline constexpr const char* ConvertedMessage =
    "This pool has been converted for Quorumcraft Version 2.6.";

// The main window's creation: shape of one team of one, the pool's list, an empty grid
// and participants, the results box, the team list, the objective at its start and the
// position list. A failure to read the pool or its attributes is returned to be shown;
// the window opens all the same.
Status PrepareMainWindow(Primary& p);

// Whether the pool holds no profile at all (its file is missing or has no whole record).
bool PoolIsEmpty(const std::string& poolPath);

inline constexpr const char* CustomizeAttributesQuestion =
    "Do you want to customize this pool's attributes now (Recommended)?";

} // namespace qc
