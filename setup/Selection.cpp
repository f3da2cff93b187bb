#include "setup/Selection.h"

#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "pool/Primary.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace qc {
namespace {

const char* const TeamFullMessage = "Your desired team is full.";

bool EveryoneObjective(const Primary& p) {
    return p.Objective.Multiple && p.Objective.Everyone;
}

// Enables the commands that act on the checked people.
void SetSelectionCommands(Primary& p) {
    const bool any = p.Available.CheckedCount() > 0;
    p.Controls.Calculate = any;
    p.Controls.TeamForSelected = any;
    p.Controls.Place = any;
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
    explicit ShapeRun(Primary& p)
        : p_(p), teams_(p.TeamCount), size_(p.TeamSize), keepTeams_(p.TeamGrid.Teams()),
          keepSlots_(p.TeamGrid.Slots()) {
        for (int t = 0; t < p.TeamGrid.Teams(); ++t)
            for (int s = 0; s < p.TeamGrid.Slots(); ++s)
                if (p.TeamGrid.At(t, s).Occupied())
                    placed_.emplace_back(t, s);
    }

    // The reaction to one more (or one fewer) checked person; refuses a shape over the
    // grid's limit and then changes nothing.
    Status Step(int checkedCount) {
        const auto [teams, size] =
            SteppedShape(p_.Objective, teams_, size_, Placed() + checkedCount);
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

    // Writes the shape reached into Primary and gives the grid that shape.
    void Finish() {
        if (!stepped_)
            return;
        p_.TeamCount = static_cast<std::int16_t>(teams_);
        p_.TeamSize = static_cast<std::int16_t>(size_);
        // Both shapes passed CheckGridShape on the way, so neither resize can be refused.
        (void)p_.TeamGrid.Resize(keepTeams_, keepSlots_);
        (void)ResizeTeamGrid(p_, teams_ - 1, size_ - 1);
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

    Primary& p_;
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
Status CheckEvery(Primary& p, bool checked) {
    Status refusal;
    if (!EveryoneObjective(p)) {
        for (int i = 0; i < p.Available.Count(); ++i)
            p.Available.SetChecked(i, checked);
    } else {
        ShapeRun run(p);
        for (int i = 0; i < p.Available.Count(); ++i) {
            if (p.Available.Item(i).Checked == checked)
                continue;
            const int count = p.Available.CheckedCount() + (checked ? 1 : -1);
            refusal = run.Step(count);
            if (!refusal)
                break;
            p.Available.SetChecked(i, checked);
        }
        run.Finish();
        if (run.Stepped())
            ResultsText(p);
    }
    UpdateIncludeCaption(p);
    SetSelectionCommands(p);
    return refusal;
}

} // namespace

Status Refresh(Primary& p) {
    auto table = LoadProfileTable(p.PoolPath);
    if (!table)
        return table.status();
    const bool hasRecords = !table->empty();
    // A missing or empty pool leaves nothing of the previous one behind: the table is one
    // empty record again, as at start-up.
    if (hasRecords)
        p.ProfileTable = std::move(*table);
    else
        p.ProfileTable.assign(1, ProfileRecord{});

    if (hasRecords)
        p.Available.Fill(p.ProfileTable);
    else
        p.Available.Clear();
    // The grid is emptied, so nobody is in play any more either.
    if (Status grid = ClearTeamGrid(p); !grid)
        return grid;
    ClearParticipantList(p);
    ResultsText(p);

    UpdateIncludeCaption(p);
    p.Controls.Calculate = false;
    p.Controls.TeamOutput = false;
    p.Controls.Simulator = false;
    p.Controls.TeamForSelected = false;
    p.Controls.Place = false;
    p.Controls.ClearAll = hasRecords;
    p.Controls.SelectAll = hasRecords;
    p.Controls.SelectAllIsDefault = true;
    if (p.ProfileEditor)
        p.ProfileEditor->PoolRefreshed(hasRecords);

    return LoadAttributeSet(p);
}

Status ItemCheck(Primary& p, int index, bool checked) {
    if (p.Available.Item(index).Checked == checked)
        return {};
    const bool everyone = EveryoneObjective(p);
    int teams = p.TeamCount;
    int size = p.TeamSize;
    if (everyone) {
        const int count = p.Available.CheckedCount() + (checked ? 1 : -1);
        std::tie(teams, size) = SteppedShape(p.Objective, teams, size, TotalPlaced(p) + count);
        if (Status shape = CheckGridShape(teams, size); !shape)
            return shape;
    }
    p.Available.SetChecked(index, checked);
    UpdateIncludeCaption(p);
    SetSelectionCommands(p);
    if (!everyone)
        return {};
    p.TeamCount = static_cast<std::int16_t>(teams);
    p.TeamSize = static_cast<std::int16_t>(size);
    if (Status grid = ResizeTeamGrid(p, teams - 1, size - 1); !grid)
        return grid;
    ResultsText(p);
    return {};
}

Status SelectAll(Primary& p) {
    return CheckEvery(p, true);
}

void ClearAll(Primary& p) {
    (void)CheckEvery(p, false); // unchecking only ever shrinks the grid
    p.Controls.TeamForSelected = false;
    p.Controls.Place = false;
}

void ChooseTeam(Primary& p, int index) {
    p.Controls.TeamSelected = index;
}

Status Place(Primary& p) {
    const int team = p.Controls.TeamSelected;
    // A team the grid no longer has (the shape shrank since the team list was filled) has
    // no free slot either.
    const bool teamExists = team >= 0 && team < std::min<int>(p.TeamCount, p.TeamGrid.Teams());
    const int slots = std::min<int>(p.TeamSize, p.TeamGrid.Slots());

    Status outcome;
    std::vector<bool> placed(static_cast<std::size_t>(p.Available.Count()), false);
    bool any = false;
    for (int i = 0; i < p.Available.Count(); ++i) {
        const AvailableItem& item = p.Available.Item(i);
        if (!item.Checked)
            continue;
        auto record = ReadRecord(p.PoolPath, item.RecordNumber);
        if (!record) {
            outcome = record.status();
            break;
        }
        int slot = -1;
        for (int s = 0; teamExists && s < slots && slot < 0; ++s)
            if (!p.TeamGrid.At(team, s).Occupied())
                slot = s;
        if (slot < 0) {
            outcome = Error{"", TeamFullMessage};
            break;
        }
        p.TeamGrid.At(team, slot) = *record;
        AddParticipant(p, *record);
        placed[static_cast<std::size_t>(i)] = true;
        any = true;
    }
    if (any) {
        p.Available.RemoveMarked(placed);
        UpdateIncludeCaption(p);
        ResultsText(p);
    }
    SetSelectionCommands(p);
    return outcome;
}

Status Reset(Primary& p) {
    if (Status grid = ClearTeamGrid(p); !grid)
        return grid;
    ClearParticipantList(p);
    Status refreshed = Refresh(p);
    ResultsText(p);
    return refreshed;
}

std::string ResultsTextOf(const Primary& p) {
    std::string text;
    const int teams = p.TeamCount;
    const int slots = p.TeamSize;
    const bool headed = teams != 1;
    for (int t = 0; t < teams; ++t) {
        if (headed) {
            if (t > 0)
                text += "\r\n\r\n\r\n";
            text += "Team " + std::to_string(t + 1) + "\r\n\r\n";
        }
        for (int s = 0; s < slots; ++s) {
            if (headed)
                text += '\t';
            const bool inGrid = t < p.TeamGrid.Teams() && s < p.TeamGrid.Slots();
            if (inGrid && p.TeamGrid.At(t, s).Occupied())
                text += PersonLabel(p.TeamGrid.At(t, s));
            else
                text += "NONE";
            if (s + 1 < slots)
                text += "\r\n";
        }
    }
    return text;
}

void ResultsText(Primary& p) {
    p.Controls.Results = ResultsTextOf(p);
    p.Controls.Simulator = TotalPlaced(p) > 0;
}

void FillTeamCombo(Primary& p) {
    p.Controls.TeamChoices = p.TeamCount;
    p.Controls.TeamSelected = 0;
}

void UpdateIncludeCaption(Primary& p) {
    p.Controls.IncludeCaption =
        "Available (" + std::to_string(p.Available.CheckedCount()) + " Selected)";
}

} // namespace qc
