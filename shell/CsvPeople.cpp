/*
 * Import appends the people read through ExtendPool; each export hands Export a lambda that builds
 * the CSV text, the pool's from its file read afresh, the teams' from the teams and profile table
 * held in memory.
 */
#include "shell/CsvPeople.h"

#include "pool/PoolFile.h"
#include "pool/PoolState.h"
#include "session/Flows.h"

namespace qc {

Result<PoolSwitch> ImportPeople(Primary& p, const CsvImport& people, TornTail tail) {
    // The count passed is what Added reports when the pool cannot be counted again after the
    // append.
    return ExtendPool(p, "Could not import people into", static_cast<int>(people.Records.size()),
                      [&] { return AppendProfileRecords(p.Pool.PoolPath, people.Records, tail); });
}

Status ExportPoolCsv(const Primary& p, const std::string& target) {
    return Export(p.Pool, target, "Could not export the pool to", [&]() -> Result<std::string> {
        auto records = LoadProfileTable(p.Pool.PoolPath);
        if (!records)
            return Doing("Could not read the pool", records.error());
        return PoolCsv(*records, p.Pool.AttributeTable);
    });
}

Status ExportTeamsCsv(const Primary& p, const std::string& target) {
    return Export(p.Pool, target, "Could not export the teams to",
                  [&]() -> Result<std::string> { return TeamsCsv(p.Teams, p.Pool.ProfileTable); });
}

} // namespace qc
