#include "setup/Selection.h"

#include "output/TeamListing.h"
#include "pool/PoolState.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace qc {
namespace {

const char* const TeamFullMessage = "Your desired team is full.";

bool EveryoneObjective(const SetupState& setup) {
    return setup.Objective.Multiple && setup.Objective.Everyone;
}

// One step of the shape towards `need` people: grows or shrinks by at most one team or
// one slot per team, as a single check or uncheck changes `need` by one.
std::pair<int, int> SteppedShape(const Objective& o, int teams, int size, int need) {
    const long long capacity = static_cast<long long>(teams) * size;
    if (need > capacity) {
        if (o.ByAmountTeams)
            ++size;
        else if (o.ByPeoplePerTeam)
            ++teams;
    } else if (need < capacity) {
        if (o.ByAmountTeams) {
            if (size != 1 && static_cast<long long>(size - 1) * teams >= need)
                --size;
        } else if (o.ByPeoplePerTeam) {
            if (teams != 1 && static_cast<long long>(teams - 1) * size >= need)
                --teams;
        }
    }
    return {teams, size};
}

// The shape steps of many checks in a row without touching the grid on each: the grid
// keeps only people whose team and slot survive every intermediate shape, so it is enough
// to remember the smallest shape passed through and resize twice at the end.
class ShapeRun {
public:
    ShapeRun(TeamState& teams, const Objective& objective)
        : grid_(teams), objective_(objective), teams_(teams.TeamCount), size_(teams.TeamSize),
          keepTeams_(teams.TeamGrid.Teams()), keepSlots_(teams.TeamGrid.Slots()) {
        for (int t = 0; t < teams.TeamGrid.Teams(); ++t)
            for (int s = 0; s < teams.TeamGrid.Slots(); ++s)
                if (teams.TeamGrid.At(t, s).Occupied())
                    placed_.emplace_back(t, s);
    }

    // The reaction to one more (or one fewer) checked person; refuses a shape over the
    // grid's limit and then changes nothing.
    Status Step(int checkedCount) {
        const auto [teams, size] = SteppedShape(objective_, teams_, size_, Placed() + checkedCount);
        if (Status shape = CheckGridShape(teams, size); !shape)
            return shape;
        teams_ = teams;
        size_ = size;
        keepTeams_ = std::min(keepTeams_, teams);
        keepSlots_ = std::min(keepSlots_, size);
        stepped_ = true;
        return {};
    }

    bool Stepped() const { return stepped_; }

    // Writes the shape reached into the teams and gives the grid that shape.
    void Finish() {
        if (!stepped_)
            return;
        // Both shapes passed CheckGridShape on the way, so neither change can be refused.
        (void)grid_.TeamGrid.Resize(keepTeams_, keepSlots_);
        (void)ShapeTeams(grid_, teams_, size_, GridFit::Fit);
    }

private:
    // TotalPlaced as the grid would read after the steps taken so far.
    int Placed() {
        const int teamBound = std::min(keepTeams_, teams_);
        const int slotBound = std::min(keepSlots_, size_);
        if (teamBound != countedTeams_ || slotBound != countedSlots_) {
            countedTeams_ = teamBound;
            countedSlots_ = slotBound;
            counted_ = static_cast<int>(
                std::count_if(placed_.begin(), placed_.end(), [&](const auto& cell) {
                    return cell.first < teamBound && cell.second < slotBound;
                }));
        }
        return counted_;
    }

    TeamState& grid_;
    const Objective& objective_;
    int teams_;
    int size_;
    int keepTeams_;
    int keepSlots_;
    std::vector<std::pair<int, int>> placed_;
    int countedTeams_ = -1;
    int countedSlots_ = -1;
    int counted_ = 0;
    bool stepped_ = false;
};

// Checks or unchecks every item not yet in that state, in list order, with the reaction
// of each; stops at the first refusal.
Status CheckEvery(TeamState& teams, SetupState& setup, bool checked) {
    Status refusal;
    if (!EveryoneObjective(setup)) {
        for (int i = 0; i < setup.Available.Count(); ++i)
            setup.Available.SetChecked(i, checked);
    } else {
        ShapeRun run(teams, setup.Objective);
        for (int i = 0; i < setup.Available.Count(); ++i) {
            if (setup.Available.Item(i).Checked == checked)
                continue;
            const int count = setup.Available.CheckedCount() + (checked ? 1 : -1);
            refusal = run.Step(count);
            if (!refusal)
                break;
            setup.Available.SetChecked(i, checked);
        }
        run.Finish();
        if (run.Stepped())
            TeamsChanged(teams, setup);
    }
    UpdateIncludeCaption(setup);
    SetSelectionCommands(setup);
    return refusal;
}

} // namespace

void SetSelectionCommands(SetupState& setup) {
    const bool any = setup.Available.CheckedCount() > 0;
    setup.Controls.Calculate = any;
    setup.Controls.TeamForSelected = any;
    setup.Controls.Place = any;
}

Status FillAvailable(const ProfileTable& table, bool poolHasRecords, TeamState& teams,
                     SetupState& setup) {
    if (poolHasRecords)
        setup.Available.Fill(table);
    else
        setup.Available.Clear();
    // The grid is emptied, so nobody is in play any more either.
    if (Status grid = ClearTeamGrid(teams); !grid)
        return grid;
    ClearParticipantList(teams);
    TeamsChanged(teams, setup);

    UpdateIncludeCaption(setup);
    MainControls& c = setup.Controls;
    c.Calculate = false;
    c.TeamOutput = false;
    c.Simulator = false;
    c.TeamForSelected = false;
    c.Place = false;
    c.ClearAll = poolHasRecords;
    c.SelectAll = poolHasRecords;
    c.SelectAllIsDefault = true;
    return {};
}

Status ItemCheck(TeamState& teams, SetupState& setup, int index, bool checked) {
    if (setup.Available.Item(index).Checked == checked)
        return {};
    const bool everyone = EveryoneObjective(setup);
    int shapeTeams = teams.TeamCount;
    int size = teams.TeamSize;
    if (everyone) {
        const int count = setup.Available.CheckedCount() + (checked ? 1 : -1);
        std::tie(shapeTeams, size) =
            SteppedShape(setup.Objective, shapeTeams, size, TotalPlaced(teams) + count);
        if (Status shape = CheckGridShape(shapeTeams, size); !shape)
            return shape;
    }
    setup.Available.SetChecked(index, checked);
    UpdateIncludeCaption(setup);
    SetSelectionCommands(setup);
    if (!everyone)
        return {};
    if (Status grid = ShapeTeams(teams, shapeTeams, size, GridFit::Fit); !grid)
        return grid;
    TeamsChanged(teams, setup);
    return {};
}

Status SelectAll(TeamState& teams, SetupState& setup) {
    return CheckEvery(teams, setup, true);
}

void ClearAll(TeamState& teams, SetupState& setup) {
    (void)CheckEvery(teams, setup, false); // unchecking only ever shrinks the grid
    setup.Controls.TeamForSelected = false;
    setup.Controls.Place = false;
}

void ChooseTeam(SetupState& setup, int index) {
    setup.Controls.TeamSelected = index;
}

Status Place(const PoolState& pool, TeamState& teams, SetupState& setup) {
    const int team = setup.Controls.TeamSelected;
    // A team the shape no longer has (it shrank since the team list was filled) has no
    // free slot either.
    const TeamPlaces places(teams);
    const bool teamExists = team >= 0 && team < places.Teams();

    // Everyone is taken before anyone is placed: a pool file changed since the list was
    // filled changes nothing.
    const CheckedItems checked = CheckedOf(setup.Available);
    auto records = checked.RecordNumbers.empty()
                       ? Result<std::vector<ProfileRecord>>(std::vector<ProfileRecord>{})
                       : ListedProfiles(pool, checked.RecordNumbers);
    if (!records) {
        SetSelectionCommands(setup);
        return records.status();
    }

    Status outcome;
    std::vector<bool> placed(static_cast<std::size_t>(setup.Available.Count()), false);
    bool any = false;
    for (std::size_t c = 0; c < records->size(); ++c) {
        const ProfileRecord& record = (*records)[c];
        int slot = -1;
        for (int s = 0; teamExists && s < places.Slots() && slot < 0; ++s)
            if (!places.Occupied(team, s))
                slot = s;
        if (slot < 0) {
            outcome = Error{"", TeamFullMessage};
            break;
        }
        teams.TeamGrid.At(team, slot) = record;
        AddParticipant(teams, record);
        placed[static_cast<std::size_t>(checked.ListIndexes[c])] = true;
        any = true;
    }
    if (any) {
        setup.Available.RemoveMarked(placed);
        UpdateIncludeCaption(setup);
        TeamsChanged(teams, setup);
    }
    SetSelectionCommands(setup);
    return outcome;
}

CheckedItems CheckedOf(const AvailableList& list) {
    CheckedItems checked;
    checked.RecordNumbers.reserve(list.CheckedCount());
    checked.ListIndexes.reserve(list.CheckedCount());
    for (int i = 0; i < list.Count(); ++i) {
        if (!list.Item(i).Checked)
            continue;
        checked.RecordNumbers.push_back(list.Item(i).RecordNumber);
        checked.ListIndexes.push_back(i);
    }
    return checked;
}

void TakeRecommended(const TeamState& teams, SetupState& setup, const CheckedItems& checked,
                     const std::vector<bool>& placed) {
    std::vector<bool> leaving(setup.Available.Count(), false);
    for (std::size_t c = 0; c < placed.size(); ++c)
        if (placed[c])
            leaving[checked.ListIndexes[c]] = true;
    setup.Available.RemoveMarked(leaving);

    MainControls& controls = setup.Controls;
    controls.TeamOutput = true;
    controls.Simulator = true;
    const bool anyChecked = setup.Available.CheckedCount() > 0;
    controls.Calculate = anyChecked;
    controls.TeamForSelected = anyChecked;
    controls.Place = anyChecked;
    TeamsChanged(teams, setup);
    UpdateIncludeCaption(setup);
}

void ResultsText(const TeamState& teams, SetupState& setup) {
    setup.Controls.Results = ResultsTextOf(teams, setup.Gains);
    setup.Controls.Simulator = TotalPlaced(teams) > 0;
}

void TeamsChanged(const TeamState& teams, SetupState& setup) {
    setup.Gains.reset();
    ResultsText(teams, setup);
}

void FillTeamCombo(const TeamState& teams, SetupState& setup) {
    setup.Controls.TeamChoices = teams.TeamCount;
    setup.Controls.TeamSelected = 0;
}

void UpdateIncludeCaption(SetupState& setup) {
    setup.Controls.IncludeCaption =
        "Available (" + std::to_string(setup.Available.CheckedCount()) + " Selected)";
}

} // namespace qc
