#include "session/Flows.h"

#include "output/TeamListing.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "rules/RulesAfterDelete.h"
#include "rules/RulesFile.h"
#include "rules/TeamMembers.h"
#include "session/ListedRules.h"
#include "session/TeamGains.h"
#include "setup/Selection.h"
#include "simulator/TwinMatch.h"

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
    p.Rules.LeftOut.clear();
    p.Pool.Events.PoolChanged(hasRecords);
    return {};
}
} // namespace

Status RefreshPool(Primary& p) {
    if (Status read = ReadPool(p); !read)
        return read;
    return LoadAttributeSet(p.Pool);
}

Status Refresh(Primary& p) {
    if (Status read = ReadPool(p); !read)
        return read;
    Status attributes = LoadAttributeSet(p.Pool);
    Status rules = ReadRules(p);
    return attributes ? rules : attributes;
}

Status ReadRules(Primary& p) {
    p.Rules.Notes.clear();
    auto rules = ReadRulesFile(RulesPath(p.Pool.PoolPath), PersonNames(p.Pool.ProfileTable));
    if (!rules) {
        p.Rules.Rules.clear();
        p.Rules.Unreadable = Doing("Could not read the rules of the pool from", rules.error());
        return *p.Rules.Unreadable;
    }
    p.Rules.Rules = std::move(*rules);
    p.Rules.Unreadable.reset();
    return {};
}

Status RefreshAfterAppend(Primary& p) {
    const RuleSet rules = p.Rules.Rules;
    const bool carry = !p.Rules.Unreadable && !rules.empty();
    const std::string before = carry ? RulesCsv(rules, PersonNames(p.Pool.ProfileTable)) : "";
    if (Status read = ReadPool(p); !read)
        return read;
    Status attributes = LoadAttributeSet(p.Pool);
    Status written;
    if (carry) {
        const PersonNames now(p.Pool.ProfileTable);
        if (RulesCsv(rules, now) != before)
            written = Doing("The people were added, but the rules could not be written to",
                            WriteRulesFile(RulesPath(p.Pool.PoolPath), rules, now));
    }
    Status read = ReadRules(p);
    if (!attributes)
        return attributes;
    return written ? read : written;
}

ProfileChangeFollower RulesFollower(Primary& p) {
    return [&p](const ProfileChange& change) -> Result<std::string> {
        if (p.Rules.Unreadable || p.Rules.Rules.empty())
            return std::string();
        const ProfileTable& before = p.Pool.ProfileTable;
        ProfileTable after = before;
        const auto at = static_cast<std::size_t>(change.Record) - 1;
        RuleSet rules = p.Rules.Rules;
        std::string notice;
        if (change.What == ProfileChange::Kind::Deleted) {
            if (at < after.size())
                after.erase(after.begin() + static_cast<std::ptrdiff_t>(at));
            RulesAfterDelete carried = RulesWithout(rules, change.Record);
            notice = DeleteNotice(carried, change.Record, rules, PersonNames(before));
            rules = std::move(carried.Rules);
        } else if (at < after.size()) {
            after[at] = change.Now;
        } else {
            after.push_back(change.Now);
        }
        const PersonNames namesAfter(after);
        // A delete moves record numbers, which the file may name; a save changes only what
        // the file would name someone by.
        if (change.What == ProfileChange::Kind::Deleted ||
            RulesCsv(rules, namesAfter) != RulesCsv(rules, PersonNames(before)))
            if (Status written = WriteRulesFile(RulesPath(p.Pool.PoolPath), rules, namesAfter);
                !written)
                return Doing("its rules could not be written to", written.error());
        p.Rules.Rules = std::move(rules);
        return notice;
    };
}

std::function<Status()> PoolReloader(Primary& p) {
    return [&p] { return Refresh(p); };
}

Status ReadPoolAfresh(Primary& p, Status (*read)(Primary&)) {
    // One team of one, with its single place empty, always fits.
    (void)ShapeTeams(p.Teams, 1, 1, GridFit::Empty);
    Status loaded = read(p);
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
// follows the objective's own failure. `read` is Refresh, or RefreshPool where the caller
// takes its rules from elsewhere.
Status AfterObjective(Primary& p, const Status& reshaped, Status (*read)(Primary&)) {
    Status refreshed = read(p);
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
    return AfterObjective(p, ApplyObjective(p.Teams, p.Setup, form), Refresh);
}

Status AcceptObjective(Primary& p, const Objective& objective) {
    if (Status refusal = CheckObjective(p.Setup, objective); !refusal)
        return refusal;
    return AfterObjective(p, ApplyObjective(p.Teams, p.Setup, objective), RefreshPool);
}

namespace {

// The records of the Available list: nobody there is in a team.
std::vector<int> ListedRecords(const AvailableList& list) {
    std::vector<int> records;
    records.reserve(static_cast<std::size_t>(list.Count()));
    for (const AvailableItem& item : list.Items())
        records.push_back(item.RecordNumber);
    return records;
}

// What the rules see of the recommendation about to run: its shape, who is in its teams
// already and whom it is to place.
struct RulesInPlay {
    TeamShape Shape;
    TeamMembers Placed;
    RecommendSetting Setting;
};

// Whether the records can be taken from the pool's table as ListedProfiles takes them,
// without copying them: refused as it refuses.
Status CheckListed(const PoolState& pool, std::span<const int> numbers) {
    if (Status unchanged = CheckPoolUnchanged(pool); !unchanged)
        return unchanged;
    for (const int& n : numbers)
        if (n < 1 || static_cast<std::size_t>(n) > pool.ProfileTable.size())
            return ListedProfiles(pool, {&n, 1}).status();
    return {};
}

RulesInPlay RulesInPlayOf(const Primary& p, const TeamShape& shape,
                          const std::vector<int>& candidates) {
    RulesInPlay play{shape,
                     MembersOf(p.Teams.TeamGrid, shape.TeamCount, shape.TeamSize,
                               p.Pool.ProfileTable, ListedRecords(p.Setup.Available)),
                     {shape.TeamCount, shape.TeamSize, {}, candidates}};
    for (std::size_t t = 0; t < play.Placed.size(); ++t)
        for (const int record : play.Placed[t])
            if (record > 0)
                play.Setting.Placed.push_back({record, static_cast<int>(t)});
    return play;
}

} // namespace

std::vector<RuleConflict> RecommendConflicts(const Primary& p) {
    const int checked = p.Setup.Available.CheckedCount();
    if (checked == 0 || p.Rules.Rules.empty())
        return {};
    const TeamShape shape = ShapeFor(p.Setup.Objective, checked);
    const RulesInPlay play = RulesInPlayOf(p, shape, CheckedOf(p.Setup.Available).RecordNumbers);
    return FindConflicts(p.Rules.Rules, play.Setting);
}

std::string LeftOutMessage(const Primary& p) {
    if (p.Rules.LeftOut.empty())
        return {};
    return LeftOutMessage(p.Rules.LeftOut, p.Rules.Rules, PersonNames(p.Pool.ProfileTable));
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
    if (Status listed = CheckListed(p.Pool, items.RecordNumbers); !listed)
        return listed;

    // Rules that could not be read would be broken unseen: nothing runs until they can.
    if (p.Rules.Unreadable)
        return Error{p.Rules.Unreadable->file,
                     p.Rules.Unreadable->reason + "; mend or remove the rules file, then read "
                                                  "the pool again, to recommend teams",
                     p.Rules.Unreadable->doing};
    const bool underRules = !p.Rules.Rules.empty();
    std::optional<RulesInPlay> play;
    if (underRules) {
        play = RulesInPlayOf(p, shape, items.RecordNumbers);
        if (const std::vector<RuleConflict> conflicts = FindConflicts(p.Rules.Rules, play->Setting);
            !conflicts.empty())
            return Error{
                "", ConflictsMessage(conflicts, p.Rules.Rules, PersonNames(p.Pool.ProfileTable))};
    }

    if (Status grown = ShapeTeams(p.Teams, shape.TeamCount, shape.TeamSize, GridFit::Cover); !grown)
        return grown;
    // The placement reads its candidates where they go anyway, at the end of the
    // ParticipantList: a copy of them besides would hold another 1,952 bytes a person.
    const std::size_t count = items.RecordNumbers.size();
    p.Teams.ParticipantList.reserve(p.Teams.ParticipantList.size() + count);
    for (const int n : items.RecordNumbers)
        AddParticipant(p.Teams, p.Pool.ProfileTable[static_cast<std::size_t>(n) - 1]);
    const std::span<const ProfileRecord> candidates(
        p.Teams.ParticipantList.data() + (p.Teams.ParticipantList.size() - count), count);

    PositionAverages averages = ComputePositionAverages(p.Pool);
    const Scoring scoring{p.Pool.AttributeTable, p.Pool.PositionList, averages};
    p.Rules.LeftOut.clear();
    std::vector<bool> placed;
    if (!underRules) {
        placed = PlaceCandidates(p.Teams, candidates, scoring, p.Setup.Objective.Structure);
    } else {
        RulePlacement done =
            PlaceCandidates(p.Teams, candidates, scoring, p.Setup.Objective.Structure,
                            {p.Rules.Rules, items.RecordNumbers, play->Placed});
        placed = std::move(done.Placed);
        for (const LeftOutCandidate& left : done.LeftOut)
            p.Rules.LeftOut.push_back({items.RecordNumbers[left.Candidate], left.Rule});
    }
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

std::vector<int> RecordsInPlay(const Primary& p) {
    const std::vector<const ProfileRecord*> inPlay = PeopleInPlay(p);
    std::vector<ProfileRecord> people;
    people.reserve(inPlay.size());
    for (const ProfileRecord* person : inPlay)
        people.push_back(*person);
    std::vector<int> records(people.size(), 0);
    const ProfileTable& table = p.Pool.ProfileTable;
    const AvailableList& available = p.Setup.Available;
    // Those placed as the improvement matches them to the people in play, with the records
    // the rules give the teams.
    const TeamMembers members = MembersOf(p.Teams, table, ListedRecords(available));
    TwinMatch match(people);
    const TeamPlaces places(p.Teams);
    for (int t = 0; t < places.Teams(); ++t) {
        std::size_t member = 0;
        for (int s = 0; s < places.Slots(); ++s) {
            if (!places.Occupied(t, s))
                continue;
            const std::optional<std::size_t> k = match.Take(places.At(t, s));
            if (k && static_cast<std::size_t>(t) < members.size() && member < members[t].size())
                records[*k] = members[t][member];
            ++member;
        }
    }
    // The rest wait in the Available list, checked as included: the first equal record
    // there not yet taken, a checked one before any other.
    std::vector<bool> used(static_cast<std::size_t>(available.Count()), false);
    for (std::size_t k = 0; k < people.size(); ++k) {
        if (match.Taken(k))
            continue;
        for (const bool checked : {true, false}) {
            for (int i = 0; i < available.Count() && records[k] == 0; ++i) {
                const AvailableItem& item = available.Item(i);
                const int at = item.RecordNumber - 1;
                if (!used[i] && item.Checked == checked && at >= 0 &&
                    static_cast<std::size_t>(at) < table.size() && table[at] == people[k]) {
                    used[i] = true;
                    records[k] = item.RecordNumber;
                }
            }
        }
    }
    return records;
}

ImproveRules ImproveRulesOf(const Primary& p) {
    ImproveRules rules;
    if (p.Rules.Rules.empty())
        return rules;
    rules.Rules = p.Rules.Rules;
    rules.InPlay = RecordsInPlay(p);
    for (const RuleLeftOut& left : p.Rules.LeftOut)
        rules.LeftOut.push_back(left.Record);
    return rules;
}

Improvement ImproveTeams(Primary& p, const ImproveLimits& limits) {
    // The snapshot of a large pool takes a while; it comes out of the budget.
    const auto started = std::chrono::steady_clock::now();
    SimulationInput input = SimulationInputOf(p);
    const ImproveRules rules = ImproveRulesOf(p);
    ImproveLimits left = limits;
    left.Budget -= std::min(left.Budget, std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - started));
    const Improvement improvement =
        ImproveTeams(input, p.Setup.Objective.Structure, left, {}, rules);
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
    // Whom a rule kept out and who now has a place is out no more.
    std::erase_if(p.Rules.LeftOut, [&](const RuleLeftOut& left) {
        return available.IndexOfRecord(left.Record) < 0;
    });
    // Someone the board took out of the teams is one more checked.
    UpdateIncludeCaption(p.Setup);
    SetSelectionCommands(p.Setup);
    TeamsChanged(p.Teams, p.Setup);
    ShowExpectedGains(p);
}

Status ExportTeams(const Primary& p, const std::string& target) {
    return Export(p.Pool, target, "Could not export the teams to", [&]() -> Result<std::string> {
        return ListingBytes(TeamListing(p.Teams, p.Pool.PoolPath, std::nullopt, StatedRulesOf(p)));
    });
}

} // namespace qc
