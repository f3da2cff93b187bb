#pragma once

#include "csv/PeopleCsv.h"
#include "pool/Result.h"
#include "session/Primary.h"
#include "shell/PoolCommands.h"

#include <string>

namespace qc {

// Appends the people read to the open pool in one atomic rewrite, then reads the pool
// again and empties the results box, as Graft does (ExtendPool), with the same refusal of
// a pool with stray bytes after its records unless `tail` lets them go. No people write
// nothing.
Result<PoolSwitch> ImportPeople(Primary& p, const CsvImport& people,
                                TornTail tail = TornTail::Keep);

// The exports: the target replaced whole or left as it was; the pool's own files refused.
Status ExportPoolCsv(const Primary& p, const std::string& target);
Status ExportTeamsCsv(const Primary& p, const std::string& target);

} // namespace qc
