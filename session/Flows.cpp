#include "session/Flows.h"

#include "output/TeamListing.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "setup/Selection.h"

#include <algorithm>

namespace qc {
namespace {
constexpr const char* kReadingPool = "Could not read the pool";

Status ReadPool(Primary& p) {
    // The stamp taken on both sides of the read ties the table to one version of the
    // file: commands that later name people by record number check it before trusting
    // the table. A file written during the read may have given a mix of two versions.
    auto before = StampOf(p.Pool.PoolPath);
    if (!before)
        return Doing(kReadingPool, before.error());
    auto table = LoadProfileTable(p.Pool.PoolPath);
    if (!table)
        return Doing(kReadingPool, table.error());
    auto after = StampOf(p.Pool.PoolPath);
    if (!after)
        return Doing(kReadingPool, after.error());
    if (*after != *before)
        return Doing(kReadingPool, Error{p.Pool.PoolPath, PoolChangedWhileReadMessage});
    p.Pool.PoolStamp = *after;
    const bool hasRecords = !table->empty();
    // A missing or empty pool leaves nothing of the previous one behind: the table is one
    // empty record again, as at start-up.
    if (hasRecords)
        p.Pool.ProfileTable = std::move(*table);
    else
        p.Pool.ProfileTable.assign(1, ProfileRecord{});
    if (Status listed = FillAvailable(p.Pool.ProfileTable, hasRecords, p.Teams, p.Setup); !listed)
        return listed;
    p.PositionAverages.reset();
    p.Pool.Events.PoolChanged(hasRecords);
    return {};
}
} // namespace

Status Refresh(Primary& p) {
    if (Status read = ReadPool(p); !read)
        return read;
    return LoadAttributeSet(p.Pool);
}

std::function<Status()> PoolReloader(Primary& p) {
    return [&p] { return Refresh(p); };
}

Status RefuseIfPoolReplaced(Primary& p, std::string_view outcome) {
    if (CheckPoolUnchanged(p.Pool))
        return {};
    Status read = Refresh(p);
    p.Setup.Controls.Results.clear();
    if (!read)
        return read;
    return Error{"", PoolReadAgainMessage(p.Pool.PoolPath, outcome)};
}

Status Reset(Primary& p) {
    if (Status grid = ClearTeamGrid(p.Teams); !grid)
        return grid;
    ClearParticipantList(p.Teams);
    Status refreshed = Refresh(p);
    ResultsText(p.Teams, p.Setup);
    return refreshed;
}

namespace {

// The list rebuilt and shown after an objective was applied: a failed re-read of the pool
// follows the objective's own failure.
Status AfterObjective(Primary& p, const Status& reshaped) {
    Status refreshed = Refresh(p);
    ResultsText(p.Teams, p.Setup);
    FillTeamCombo(p.Teams, p.Setup);
    if (!reshaped)
        return reshaped;
    return refreshed;
}

} // namespace

Status AcceptObjective(Primary& p, ObjectiveForm& form) {
    if (Status refusal = CheckObjective(p.Setup, form); !refusal)
        return refusal;
    return AfterObjective(p, ApplyObjective(p.Teams, p.Setup, form));
}

Status AcceptObjective(Primary& p, const Objective& objective) {
    if (Status refusal = CheckObjective(p.Setup, objective); !refusal)
        return refusal;
    return AfterObjective(p, ApplyObjective(p.Teams, p.Setup, objective));
}

Status Recommend(Primary& p) {
    const int checked = p.Setup.Available.CheckedCount();
    if (checked == 0)
        return {};
    const TeamShape shape = ShapeFor(p.Setup.Objective, checked);
    // The grid grows to the recomputed shape, so the run never leaves a slot of the shape
    // unvisited; everyone placed stays where they are.
    if (Status fits = ShapeFits(p.Teams, shape.TeamCount, shape.TeamSize, GridFit::Cover); !fits)
        return fits;

    const CheckedItems items = CheckedOf(p.Setup.Available);
    auto records = ListedProfiles(p.Pool, items.RecordNumbers);
    if (!records)
        return records.status();

    if (Status grown = ShapeTeams(p.Teams, shape.TeamCount, shape.TeamSize, GridFit::Cover); !grown)
        return grown;
    p.Teams.ParticipantList.reserve(p.Teams.ParticipantList.size() + records->size());
    for (const ProfileRecord& r : *records)
        AddParticipant(p.Teams, r);

    PositionAverages averages = ComputePositionAverages(p.Pool);
    const Scoring scoring{p.Pool.AttributeTable, p.Pool.PositionList, averages};
    const std::vector<bool> placed =
        PlaceCandidates(p.Teams, *records, scoring, p.Setup.Objective.Structure);
    p.PositionAverages = std::move(averages);
    TakeRecommended(p.Teams, p.Setup, items, placed);
    return {};
}

SimulationInput SimulationInputOf(const Primary& p) {
    SimulationInput input;
    input.Teams.TeamCount = p.Teams.TeamCount;
    input.Teams.TeamSize = p.Teams.TeamSize;
    input.Teams.TeamGrid = p.Teams.TeamGrid;
    for (const ProfileRecord& person : p.Teams.ParticipantList)
        if (person.Occupied())
            input.BaselinePool.push_back(person);
    input.Attributes = p.Pool.AttributeTable;
    input.PositionList = p.Pool.PositionList;
    input.Averages = p.PositionAverages ? *p.PositionAverages : ComputePositionAverages(p.Pool);
    return input;
}

Improvement ImproveTeams(Primary& p, const ImproveLimits& limits) {
    SimulationInput input = SimulationInputOf(p);
    const Improvement improvement = ImproveTeams(input, p.Setup.Objective.Structure, limits);
    TakeImprovedTeams(p, input.Teams.TeamGrid);
    return improvement;
}

void TakeImprovedTeams(Primary& p, const TeamGrid& improved) {
    p.Teams.TeamGrid = improved;
    ResultsText(p.Teams, p.Setup);
}

Status ExportTeams(const Primary& p, const std::string& target) {
    return Export(p.Pool, target, "Could not export the teams to", [&]() -> Result<std::string> {
        return ListingBytes(TeamListing(p.Teams, p.Pool.PoolPath));
    });
}

} // namespace qc
