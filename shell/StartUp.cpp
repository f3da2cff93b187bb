#include "shell/StartUp.h"

#include "pool/PoolConversion.h"
#include "pool/PoolFile.h"
#include "pool/Primary.h"
#include "setup/Selection.h"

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

std::string DefaultPoolPath(const std::string& programFolder, const std::string& dataFolder) {
    namespace fs = std::filesystem;
    if (FolderWritable(programFolder) || dataFolder.empty())
        return (fs::path(programFolder) / "General.qcp").string();
    // A folder that cannot be made here surfaces as a file failure on the first write.
    std::error_code ignored;
    fs::create_directories(dataFolder, ignored);
    return (fs::path(dataFolder) / "General.qcp").string();
}

Result<bool> StartUp(Primary& p, const std::vector<std::string>& arguments,
                     const std::string& programFolder, const std::string& dataFolder) {
    Result<bool> converted = false;
    if (arguments.empty()) {
        p.PoolPath = DefaultPoolPath(programFolder, dataFolder);
    } else {
        p.PoolPath = PoolPathFromArgument(arguments.front());
        converted = ConvertPool(p.PoolPath);
    }
    p.StartupSplash = true;
    return converted;
}

Status PrepareMainWindow(Primary& p) {
    p.TeamCount = 1;
    p.TeamSize = 1;
    p.ProfileTable.assign(1, ProfileRecord{});
    Status loaded = Refresh(p);
    (void)ClearTeamGrid(p); // one team of one always fits
    ClearParticipantList(p);
    ResultsText(p);
    FillTeamCombo(p);
    p.Controls.ObjectiveText = BestEmployeeDescription;
    BuildPositionList(p);
    p.Objective = Objective{};
    return loaded;
}

bool PoolIsEmpty(const std::string& poolPath) {
    const auto count = RecordCount(poolPath);
    return count.ok() && *count == 0;
}

} // namespace qc
