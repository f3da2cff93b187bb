/*
 * Builds the shared sample pool, teams, objective and rules, and maps a grid back to record
 * numbers. The constructor fills Table first, because the seats and the in-play list copy rows out
 * of it by one-based record number. Set then passes every field to TeamSetOf. Places matches each
 * occupied place against the table and uses each row at most once, so two equal records get
 * distinct numbers.
 */
#include "Sample.h"

#include "support/Pools.h"

#include <gtest/gtest.h>

namespace qc::test {

Sample::Sample() {
    using namespace std::chrono;
    Saved = sys_days{year{2026} / March / 14} + hours{9} + minutes{30};
    // Each person gets an own level of 3 and a compat level of -2 at indexes derived from level,
    // and the modulo keeps both inside the arrays. Two calls with the same arguments make equal
    // records, which is how the twins come about.
    const auto person = [](const char* last, const char* first, const char* position,
                           const char* notes, int level) {
        ProfileRecord r = Person(last, first, position);
        r.Notes.Store(notes);
        r.OwnLevels[static_cast<std::size_t>(level % AttributeCount)] = 3;
        r.CompatLevels[static_cast<std::size_t>((level * 7) % AttributeCount)] = -2;
        return r;
    };
    // Row order is record order: record n is Table[n - 1].
    Table = {
        person("Lee", "Ann", "Clerk", "", 1),
        person("Kim", "Bo", "", "", 2),
        person("M\xc3\xbcller", "J\xc3\xb6rg", "Caf\xc3\xa9 \xe2\x82\xac", "", 3),
        person("O\"Neil", "Sam", "", "", 4),
        person("Doe, Jr", "Jon", "", "", 5),
        person("Wu", "Po", "", "twin", 6),
        person("Wu", "Po", "", "twin", 6),
        person("Sun", "Li", "", "", 8),
        person("Zed", "", "", "one", 9),
        person("Tab\tby", "", "", "", 10),
        person("Zed", "", "", "two", 11),
    };
    EXPECT_TRUE(ShapeTeams(Teams, 3, 3, GridFit::Empty));
    // Team and slot count from zero and record counts from one. Recommended false means placed by
    // hand, so {1, 2, 6, false} puts record 6 by hand at team 2 place 3.
    const struct {
        int team, slot, record;
        bool recommended;
    } seats[] = {{0, 0, 1, false}, {0, 1, 2, true},  {1, 0, 3, true}, {1, 1, 4, true},
                 {2, 1, 5, true},  {1, 2, 6, false}, {2, 2, 7, true}};
    for (const auto& seat : seats) {
        Teams.TeamGrid.At(seat.team, seat.slot) = Table[static_cast<std::size_t>(seat.record) - 1];
        Teams.TeamGrid.SetRecommended(seat.team, seat.slot, seat.recommended);
    }
    // Those placed by hand came into play first, then the recommendation's, in list order.
    for (const int record : {1, 6, 2, 3, 4, 5, 7, 8, 10})
        AddParticipant(Teams, Table[static_cast<std::size_t>(record) - 1]);
    Listed = {8, 9, 10, 11};

    Objective.OnePerson = false;
    Objective.Multiple = true;
    Objective.AmountTeamsDesired = 3;
    Objective.PeoplePerTeam = 12;
    Objective.StructureSlots[0] = "Clerk";
    Objective.StructureSlots[3] = "Caf\xc3\xa9 \xe2\x82\xac";
    Objective.Structure = {"Clerk"};
    Objective.ControlEnabled.optEveryone = true;
    Objective.ControlEnabled.optAmountTeamsDesired = true;
    Objective.ControlEnabled.txtAmountTeamsDesired0 = true;
    Objective.ControlEnabled.optSome = true;
    Objective.ControlEnabled.cboPosition[11] = true;

    // Rules name records by number; the third names record 9, which is not in play.
    Rules = {{RuleKind::Together, {1, 2}},
             {RuleKind::Apart, {6, 7}},
             {RuleKind::Apart, {3, 9, 4}},
             {RuleKind::Together, {10, 8}}};
}

TeamSet Sample::Set() const {
    auto set =
        TeamSetOf({PoolPath, Table, Objective, TeamSetAim::Total, Teams, Listed, Rules, Saved});
    // A failed build marks the test failed but still returns a default set, so the caller runs on.
    EXPECT_TRUE(set) << set.error().Message();
    return set ? *set : TeamSet{};
}

std::vector<std::vector<int>> Places(const TeamState& teams, const ProfileTable& table) {
    std::vector<std::vector<int>> places;
    const TeamGrid& grid = teams.TeamGrid;
    std::vector<bool> taken(table.size(), false);
    // Teams are scanned in grid order, so of the equal twins team 2 place 3 takes record 6 and
    // team 3 place 3 takes record 7.
    for (int t = 0; t < grid.Teams(); ++t) {
        places.emplace_back();
        for (int s = 0; s < grid.Slots(); ++s) {
            int record = 0;
            if (grid.At(t, s).Occupied())
                for (std::size_t k = 0; k < table.size() && record == 0; ++k)
                    if (!taken[k] && table[k] == grid.At(t, s)) {
                        taken[k] = true;
                        record = static_cast<int>(k) + 1;
                    }
            places.back().push_back(record);
        }
    }
    return places;
}

} // namespace qc::test
