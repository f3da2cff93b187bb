#include "session/Flows.h"

#include "output/TeamListing.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "session/TeamGains.h"
#include "setup/Selection.h"

#include <algorithm>
#include <chrono>

namespace qc {
namespace {
constexpr const char* kReadingPool = "Could not read the pool";

Status ReadPool(Primary& p) {
    // The stamp taken on both sides of the read ties the table to one version of the
    // file: commands that later name people by record number check it before trusting
    // the table. A file written during the read may have given a mix of two versions.
    ProfileTable loaded;
    auto reading = ReadStamped(p.Pool.PoolPath, PoolStamping, [&]() -> Status {
        auto table = LoadProfileTable(p.Pool.PoolPath);
        if (!table)
            return table.error();
        loaded = std::move(*table);
        return {};
    });
    if (!reading)
        return Doing(kReadingPool, reading.error());
    if (!reading->Stamp)
        return Doing(kReadingPool, reading->Unstamped);
    p.Pool.PoolStamp = *reading->Stamp;
    const bool hasRecords = !loaded.empty();
    // A missing or empty pool leaves nothing of the previous one behind: the table is one
    // empty record again, as at start-up.
    if (hasRecords)
        p.Pool.ProfileTable = std::move(loaded);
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

Status ReadPoolAfresh(Primary& p) {
    // One team of one, with its single place empty, always fits.
    (void)ShapeTeams(p.Teams, 1, 1, GridFit::Empty);
    Status loaded = Refresh(p);
    ClearParticipantList(p.Teams);
    return loaded;
}

Status RefuseIfPoolReplaced(Primary& p, std::string_view outcome) {
    if (CheckPoolUnchanged(p.Pool))
        return {};
    Status read = Refresh(p);
    p.Setup.Controls.Results.clear();
    p.Setup.Gains.reset();
    if (!read)
        return read;
    return Error{"", PoolReadAgainMessage(p.Pool.PoolPath, outcome)};
}

Status Reset(Primary& p) {
    if (Status grid = ClearTeamGrid(p.Teams); !grid)
        return grid;
    ClearParticipantList(p.Teams);
    Status refreshed = Refresh(p);
    TeamsChanged(p.Teams, p.Setup);
    return refreshed;
}

namespace {

// The list rebuilt and shown after an objective was applied: a failed re-read of the pool
// follows the objective's own failure.
Status AfterObjective(Primary& p, const Status& reshaped) {
    Status refreshed = Refresh(p);
    TeamsChanged(p.Teams, p.Setup);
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
    ShowExpectedGains(p);
    return {};
}

SimulationInput SimulationInputOf(const Primary& p) {
    SimulationInput input = ScoringOf(p);
    input.Teams.TeamCount = p.Teams.TeamCount;
    input.Teams.TeamSize = p.Teams.TeamSize;
    input.Teams.TeamGrid = p.Teams.TeamGrid;
    const std::vector<const ProfileRecord*> inPlay = PeopleInPlay(p);
    input.BaselinePool.reserve(inPlay.size());
    for (const ProfileRecord* person : inPlay)
        input.BaselinePool.push_back(*person);
    return input;
}

SimulationInput ScoringOf(const Primary& p) {
    SimulationInput input;
    input.Attributes = p.Pool.AttributeTable;
    input.PositionList = p.Pool.PositionList;
    input.Averages = p.PositionAverages ? *p.PositionAverages : ComputePositionAverages(p.Pool);
    return input;
}

std::vector<const ProfileRecord*> PeopleInPlay(const Primary& p) {
    std::vector<const ProfileRecord*> people;
    for (const ProfileRecord& person : p.Teams.ParticipantList)
        if (person.Occupied())
            people.push_back(&person);
    return people;
}

Improvement ImproveTeams(Primary& p, const ImproveLimits& limits) {
    // The snapshot of a large pool takes a while; it comes out of the budget.
    const auto started = std::chrono::steady_clock::now();
    SimulationInput input = SimulationInputOf(p);
    ImproveLimits left = limits;
    left.Budget -= std::min(left.Budget, std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - started));
    const Improvement improvement = ImproveTeams(input, p.Setup.Objective.Structure, left);
    TakeTeams(p, input.Teams.TeamGrid);
    return improvement;
}

void TakeTeams(Primary& p, const TeamGrid& teams) {
    // Who came in from those included but left unplaced, and who left the places: the
    // places are the same, only some people differ.
    std::vector<ProfileRecord> before;
    std::vector<ProfileRecord> after;
    {
        TeamState now = p.Teams;
        now.TeamGrid = teams;
        const TeamPlaces was(p.Teams);
        const TeamPlaces is(now);
        for (int t = 0; t < was.Teams(); ++t)
            for (int s = 0; s < was.Slots(); ++s)
                if (!(was.At(t, s) == is.At(t, s))) {
                    if (was.Occupied(t, s))
                        before.push_back(was.At(t, s));
                    if (is.Occupied(t, s))
                        after.push_back(is.At(t, s));
                }
    }
    for (auto it = before.begin(); it != before.end();)
        if (auto same = std::find(after.begin(), after.end(), *it); same != after.end()) {
            after.erase(same);
            it = before.erase(it);
        } else {
            ++it;
        }
    p.Teams.TeamGrid = teams;

    // The newcomers leave the Available list; those who left come back to it, checked,
    // as if the recommendation had not placed them.
    const ProfileTable& table = p.Pool.ProfileTable;
    AvailableList& available = p.Setup.Available;
    for (const ProfileRecord& newcomer : after)
        for (int i = 0; i < available.Count(); ++i) {
            const int k = available.Item(i).RecordNumber - 1;
            if (available.Item(i).Checked && k >= 0 && k < static_cast<int>(table.size()) &&
                table[k] == newcomer) {
                available.Remove(i);
                break;
            }
        }
    for (const ProfileRecord& leaver : before)
        for (std::size_t k = 0; k < table.size(); ++k) {
            const int number = static_cast<int>(k) + 1;
            // Twins are one person to the list: any record of theirs not listed will do.
            if (table[k] == leaver && available.IndexOfRecord(number) < 0) {
                available.Insert({ItemText(table[k]), number, true});
                break;
            }
        }
    // Someone the board took out of the teams is one more checked.
    UpdateIncludeCaption(p.Setup);
    SetSelectionCommands(p.Setup);
    TeamsChanged(p.Teams, p.Setup);
    ShowExpectedGains(p);
}

Status ExportTeams(const Primary& p, const std::string& target) {
    return Export(p.Pool, target, "Could not export the teams to", [&]() -> Result<std::string> {
        return ListingBytes(TeamListing(p.Teams, p.Pool.PoolPath));
    });
}

} // namespace qc
