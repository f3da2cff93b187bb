#include "output/TeamListing.h"

#include "pool/AtomicFile.h"
#include "pool/Cp1252.h"
#include "pool/PoolFile.h"
#include "pool/Primary.h"
#include "setup/AvailableList.h"

#include <algorithm>

namespace qc {

std::vector<std::string> TeamListing(const Primary& p) {
    std::vector<std::string> lines;
    lines.push_back(p.TeamCount > 1 || p.TeamSize > 1 ? "Team(s)" : "Most Suitable Person");
    lines.emplace_back();
    lines.push_back("Calculated from Quorumcraft Pool File " + FileNameOf(p.PoolPath, true));
    lines.emplace_back();
    lines.emplace_back();
    // TeamCount and TeamSize never exceed the grid outside a run; the bound keeps a
    // listing taken in between from reading past it.
    const int teams = std::min<int>(p.TeamCount, p.TeamGrid.Teams());
    const int slots = std::min<int>(p.TeamSize, p.TeamGrid.Slots());
    std::string prefix;
    for (int t = 0; t < teams; ++t) {
        if (p.TeamCount != 1) {
            if (t > 0) {
                lines.emplace_back();
                lines.emplace_back();
            }
            lines.push_back("Team ");
            lines.back() += std::to_string(t + 1);
            lines.emplace_back();
            prefix = "\t";
        }
        for (int s = 0; s < slots; ++s) {
            const ProfileRecord& r = p.TeamGrid.At(t, s);
            lines.push_back(prefix + (r.Occupied() ? PersonLabel(r) : "NONE"));
        }
    }
    return lines;
}

Status WriteTeamListing(const std::string& path, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += Utf8ToCp1252(line);
        bytes += "\r\n";
    }
    return ReplaceFile(path, "TempTeamsExport", [&](int fd, const std::string& tempPath) {
        return WriteAll(fd, bytes.data(), bytes.size(), tempPath);
    });
}

} // namespace qc
