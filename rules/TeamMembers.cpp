/*
 * Maps the people placed in a team grid back to pool record numbers. Each placed copy is matched
 * to an equal record not yet taken, found through an index by name.
 */
#include "rules/TeamMembers.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace qc {

TeamMembers MembersOf(const TeamState& teams, std::span<const ProfileRecord> table,
                      std::span<const int> unplaced) {
    return MembersOf(teams.TeamGrid, teams.TeamCount, teams.TeamSize, table, unplaced);
}

TeamMembers MembersOf(const TeamGrid& grid, int teamCount, int teamSize,
                      std::span<const ProfileRecord> table, std::span<const int> unplaced) {
    const auto nameOf = [](const ProfileRecord& r) {
        // The key only narrows the search, since the full equality check decides below. The '\n'
        // keeps "Lee" + "Ann" apart from "Le" + "eAnn".
        return r.LastName.Text() + '\n' + r.FirstName.Text();
    };
    // Counts are clamped to zero and to the grid, but members still gets teamCount lists, so teams
    // beyond the grid stay empty.
    const int teamsThere = std::min(std::max(teamCount, 0), grid.Teams());
    const int slotsThere = std::min(std::max(teamSize, 0), grid.Slots());
    TeamMembers members(static_cast<std::size_t>(std::max(teamCount, 0)));

    // Records are looked for by name first, so that a pool of thousands is not compared
    // whole with every placed person.
    std::unordered_map<std::string, std::vector<std::size_t>> byName;
    bool anyone = false;
    for (int t = 0; t < teamsThere && !anyone; ++t)
        for (int s = 0; s < slotsThere && !anyone; ++s)
            anyone = grid.At(t, s).Occupied();
    if (!anyone)
        return members;
    std::vector<bool> taken(table.size(), false);
    for (const int record : unplaced)
        if (record >= 1 && static_cast<std::size_t>(record) <= table.size())
            taken[static_cast<std::size_t>(record) - 1] = true;
    // Indexes go in ascending, so the first untaken match is the lowest record. Twins 4 and 9,
    // placed in team 0 then team 1, become 4 and 9; with 4 in unplaced, they become 9 and 0.
    for (std::size_t k = 0; k < table.size(); ++k)
        if (!taken[k] && table[k].Occupied())
            byName[nameOf(table[k])].push_back(k);

    for (int t = 0; t < teamsThere; ++t)
        for (int s = 0; s < slotsThere; ++s) {
            const ProfileRecord& person = grid.At(t, s);
            if (!person.Occupied())
                continue;
            int record = 0;
            if (const auto found = byName.find(nameOf(person)); found != byName.end())
                for (const std::size_t k : found->second)
                    if (!taken[k] && table[k] == person) {
                        taken[k] = true;
                        record = static_cast<int>(k) + 1;
                        break;
                    }
            members[static_cast<std::size_t>(t)].push_back(record);
        }
    return members;
}

} // namespace qc
