/*
 * Sets up a Primary for a recommendation test: it writes a random pool and the default attribute
 * file, reads them back through Refresh, sets the objective and the team shape, then places the
 * first byHand people by hand and checks everyone still available.
 */
#include "support/Teams.h"

#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "support/Pools.h"

#include <random>
#include <stdexcept>

namespace qc::test {

static std::string Numbered(const char* prefix, int k) {
    std::string text = prefix;
    text += std::to_string(k);
    return text;
}

void PrepareRecommendation(Primary& p, const std::filesystem::path& pool, int included, int teams,
                           int size, int byHand, const std::vector<std::string>& structure,
                           unsigned seed) {
    std::mt19937 random(seed);
    const auto level = [&](int lo, int hi) {
        return static_cast<std::int16_t>(std::uniform_int_distribution<int>(lo, hi)(random));
    };
    const char* positions[] = {"Clerk", "Manager", "Engineer", "Analyst", "Designer", ""};
    std::vector<ProfileRecord> records;
    for (int k = 0; k < included + byHand; ++k) {
        ProfileRecord r;
        r.LastName.Store(Numbered("Person", k));
        r.FirstName.Store(Numbered("F", k % 97));
        // Drawing index 5 gives the empty position.
        r.Position.Store(positions[level(0, 5)]);
        for (int a = 0; a < AttributeCount; ++a) {
            r.OwnLevels[a] = level(0, 3);
            r.CompatLevels[a] = level(-3, 3);
        }
        SetProfileFlags(r);
        records.push_back(r);
    }
    WritePool(pool.string(), records);
    if (!WriteAttributeFile(AttributePath(pool.string()), DefaultAttributeSet()))
        throw std::runtime_error("could not write the attribute file of " + pool.string());
    // Read as the program reads it, so that the recommendation finds the file unchanged.
    p.Pool.PoolPath = pool.string();
    if (const Status read = Refresh(p); !read)
        throw std::runtime_error(read.error().Message());
    p.Setup.Objective.OnePerson = false;
    p.Setup.Objective.Multiple = true;
    p.Setup.Objective.Everyone = false;
    p.Setup.Objective.Some = true;
    p.Setup.Objective.SomeAmountTeamsDesired = teams;
    p.Setup.Objective.SomePeoplePerTeam = size;
    p.Setup.Objective.Structure = structure;
    p.Teams.TeamCount = static_cast<std::int16_t>(teams);
    p.Teams.TeamSize = static_cast<std::int16_t>(size);
    (void)ClearTeamGrid(p.Teams);
    for (int h = 0; h < byHand; ++h) {
        const int index = p.Setup.Available.IndexOfRecord(h + 1);
        // People go in pairs, the even one at a team's first slot and the odd one at its last:
        // with size 4, person 0 goes to team 0 slot 0, person 1 to team 0 slot 3 and person 9 to
        // team 4 slot 3.
        p.Teams.TeamGrid.At(h / 2, h % 2 == 0 ? 0 : size - 1) = p.Pool.ProfileTable[h];
        AddParticipant(p.Teams, p.Pool.ProfileTable[h]);
        // Each placed person also joins the participants and leaves the available list, so the
        // recommendation cannot place them a second time.
        p.Setup.Available.Remove(index);
    }
    // Whatever is left in the available list after the removals is checked, so the recommendation
    // draws on everyone not placed.
    for (int i = 0; i < p.Setup.Available.Count(); ++i)
        p.Setup.Available.SetChecked(i, true);
}

} // namespace qc::test
