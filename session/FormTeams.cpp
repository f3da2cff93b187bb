#include "session/FormTeams.h"

#include "pool/AtomicFile.h"
#include "pool/FileIo.h"
#include "pool/PoolFile.h"
#include "pool/PoolState.h"
#include "rules/NewTeammates.h"
#include "rules/RulesFile.h"
#include "session/Flows.h"
#include "setup/ObjectiveRules.h"
#include "setup/Selection.h"

#include <algorithm>
#include <cerrno>

namespace qc {
namespace {

// The rules the request chooses, read against the pool as read.
Status ReadChosenRules(Primary& p, const RulesChoice& choice) {
    p.Rules = RulesState{};
    switch (choice.Source) {
    case RulesChoice::From::PoolFile:
        if (Status read = ReadRules(p); !read)
            return read;
        break;
    case RulesChoice::From::File: {
        auto read = ReadRulesFile(choice.File, PersonNames(p.Pool.ProfileTable));
        if (!read)
            return Doing("Could not read the rules from", read.error());
        p.Rules.Rules = std::move(*read);
        // A file named outright must be there: none would be no rules, unseen.
        if (auto there = FileExists(choice.File); !there || !*there) {
            if (!there)
                return there.error();
            errno = ENOENT;
            return Doing("Could not read the rules from", SystemError(choice.File));
        }
        break;
    }
    case RulesChoice::From::None:
        break;
    }
    for (const std::string& file : choice.ApartFromTeams) {
        auto read = ReadApartFromTeams(file, p.Pool.ProfileTable);
        if (!read)
            return Doing("Could not read the earlier teams from", read.error());
        p.Rules.Rules.insert(p.Rules.Rules.end(), read->Rules.begin(), read->Rules.end());
        for (const std::string& note : read->Notes)
            p.Rules.Notes.push_back(file + ": " + note);
    }
    return {};
}

// The pool read afresh, with one empty team of one and nobody in play; its rules are read
// once the objective, which reads the pool again, is accepted.
Status ReadAfresh(Primary& p) {
    // One team of one, with its single place empty, always fits.
    (void)ShapeTeams(p.Teams, 1, 1, GridFit::Empty);
    Status loaded = RefreshPool(p);
    ClearParticipantList(p.Teams);
    return loaded;
}

Status AcceptRequestedObjective(Primary& p, const TeamRequest& request) {
    Objective objective = request.objective;
    BuildPositionList(p.Pool);
    for (std::size_t i = 0; i < request.structure.size(); ++i) {
        const std::string& position = request.structure[i];
        const bool none = position == NoneChoice;
        if (!none && std::none_of(p.Pool.PositionList.begin(), p.Pool.PositionList.end(),
                                  [&](const auto& listed) { return listed.Text() == position; }))
            return Error{"", "The pool has no position \"" + position + "\"."};
        objective.StructureSlots[i] = none ? std::string() : position;
    }
    return AcceptObjective(p, objective);
}

// The list item of a record, refusing a record the pool does not hold or that has left
// the list.
Result<int> ItemOf(const Primary& p, int record) {
    const int index = p.Setup.Available.IndexOfRecord(record);
    if (index >= 0)
        return index;
    const auto records = RecordCount(p.Pool.PoolPath);
    if (!records)
        return records.error();
    if (record < 1 || record > *records)
        return Error{"", "The pool holds no record " + std::to_string(record) + "."};
    return Error{"", "Record " + std::to_string(record) + " is no longer in the list."};
}

Status PlaceByHand(Primary& p, const TeamPlacement& placement) {
    const Result<int> item = ItemOf(p, placement.record);
    if (!item)
        return item.error();
    if (placement.team < 1 || placement.team > p.Setup.Controls.TeamChoices)
        return Error{"", "There is no team " + std::to_string(placement.team) +
                             " to choose; the teams are 1 to " +
                             std::to_string(p.Setup.Controls.TeamChoices) + "."};
    if (Status checked = ItemCheck(p.Teams, p.Setup, *item, true); !checked)
        return checked;
    ChooseTeam(p.Setup, placement.team - 1);
    return Place(p.Pool, p.Teams, p.Setup);
}

Status Include(Primary& p, const std::optional<std::vector<int>>& records) {
    if (!records)
        return SelectAll(p.Teams, p.Setup);
    std::vector<bool> included(p.Setup.Available.Count(), false);
    for (int record : *records) {
        const Result<int> item = ItemOf(p, record);
        if (!item)
            return item.error();
        included[*item] = true;
    }
    // Checked in list order, as a user goes down the list.
    for (int i = 0; i < p.Setup.Available.Count(); ++i)
        if (included[i])
            if (Status checked = ItemCheck(p.Teams, p.Setup, i, true); !checked)
                return checked;
    return {};
}

} // namespace

Result<std::optional<Improvement>> FormTeams(Primary& p, const TeamRequest& request) {
    if (Status read = ReadAfresh(p); !read)
        return read.error();
    if (Status accepted = AcceptRequestedObjective(p, request); !accepted)
        return accepted.error();
    if (Status rules = ReadChosenRules(p, request.rules); !rules)
        return rules.error();
    for (const TeamPlacement& placement : request.placements)
        if (Status placed = PlaceByHand(p, placement); !placed)
            return placed.error();
    if (Status included = Include(p, request.include); !included)
        return included.error();
    // Nobody included: the recommendation does nothing, and the hand placements stand.
    if (Status recommended = Recommend(p); !recommended)
        return recommended.error();
    if (!request.improveBudget)
        return std::optional<Improvement>();
    return std::optional<Improvement>(ImproveTeams(p, {*request.improveBudget}));
}

} // namespace qc
