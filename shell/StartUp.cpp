#include "shell/StartUp.h"

#include "pool/PoolConversion.h"
#include "pool/PoolFile.h"
#include "pool/PoolState.h"
#include "session/Flows.h"
#include "setup/Selection.h"
#include "shell/PoolCommands.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace qc {

std::string PoolPathFromArgument(const std::string& argument) {
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
        return argument.substr(1, argument.size() - 2);
    return argument;
}

bool FolderWritable(const std::string& folder) {
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

std::string ProgramPoolFolder(const std::string& programFolder, const std::string& buildFolder) {
    // The same folder under any spelling: a link, a trailing separator.
    std::error_code failed;
    const bool same = !programFolder.empty() && !buildFolder.empty() &&
                      std::filesystem::equivalent(programFolder, buildFolder, failed);
    return same && !failed ? programFolder : std::string();
}

std::string DefaultPoolPath(const std::string& programFolder, const std::string& dataFolder) {
    namespace fs = std::filesystem;
    if (dataFolder.empty() || (!programFolder.empty() && FolderWritable(programFolder)))
        return (fs::path(programFolder) / "General.qcp").string();
    // A folder that cannot be made here surfaces as a file failure on the first write.
    std::error_code ignored;
    fs::create_directories(dataFolder, ignored);
    return (fs::path(dataFolder) / "General.qcp").string();
}

Result<bool> OpenPoolArgument(Primary& p, const std::string& argument, const Ask& ask) {
    p.Pool.PoolPath = PoolPathFromArgument(argument);
    // Conversion reads a sibling pool (and may write its converted copy); any pool is then
    // looked at as Open/New Pool looks at it, so that a folder, an unreadable file or one
    // too large never becomes the open pool.
    auto done = ConvertPool(p.Pool.PoolPath);
    Status usable = done.status();
    if (usable)
        usable = RecordCount(p.Pool.PoolPath).status();
    if (!usable)
        return Doing("Could not open the pool", usable.error());
    if (const auto question = ask ? QuestionBeforeOpening(p.Pool.PoolPath) : std::nullopt;
        question && !ask(*question))
        return Status::Declined().error();
    return *done;
}

Result<bool> StartUp(Primary& p, const std::vector<std::string>& arguments,
                     const std::string& programFolder, const std::string& dataFolder,
                     const Ask& ask) {
    Result<bool> converted = false;
    const std::string defaultPool = DefaultPoolPath(programFolder, dataFolder);
    p.Shell.DefaultPoolFolder = std::filesystem::path(defaultPool).parent_path().string();
    if (arguments.empty()) {
        p.Pool.PoolPath = defaultPool;
    } else {
        converted = OpenPoolArgument(p, arguments.front(), ask);
        if (!converted) {
            // The window opens the default pool instead, and says so after the reason.
            Error refused = converted.error();
            if (!refused.Message().empty())
                refused.reason += "; the default pool " +
                                  std::filesystem::path(defaultPool).filename().string() +
                                  " is open instead";
            converted = refused;
            p.Pool.PoolPath = defaultPool;
        }
    }
    p.Shell.StartupSplash = true;
    return converted;
}

Status PrepareMainWindow(Primary& p) {
    p.Pool.ProfileTable.assign(1, ProfileRecord{});
    p.Pool.PoolStamp.reset(); // the empty table was read from no file
    Status loaded = ReadPoolAfresh(p);
    ResultsText(p.Teams, p.Setup);
    FillTeamCombo(p.Teams, p.Setup);
    p.Setup.Controls.ObjectiveText = BestEmployeeDescription;
    BuildPositionList(p.Pool);
    p.Setup.Objective = Objective{};
    return loaded;
}

bool PoolIsEmpty(const std::string& poolPath) {
    const auto count = RecordCount(poolPath);
    return count.ok() && *count == 0;
}

} // namespace qc
