#pragma once

#include "pool/PoolEvents.h"
#include "pool/Records.h"

#include <string>
#include <vector>

namespace qc {

// The open pool: its path, its profiles and attributes as last read, and the positions
// its profiles hold. One exists from start-up to exit; whoever changes what it was read
// from tells its followers through Events.
struct PoolState {
    PoolState();
    PoolState(const PoolState&) = delete;
    PoolState& operator=(const PoolState&) = delete;

    std::string PoolPath;
    qc::ProfileTable ProfileTable;     // one empty record until the first load
    qc::AttributeTable AttributeTable; // the default set until one is loaded
    std::vector<FixedText<12>> PositionList;
    std::vector<int> PositionIndex; // one per ProfileTable entry
    std::vector<int> PositionCount; // one per PositionList entry
    PoolEvents Events;
};

// The distinct positions of the ProfileTable in order of first appearance, with each
// profile's entry and the holders of each entry.
void BuildPositionList(PoolState& pool);

} // namespace qc
