/*
 * Builds a random SimulationInput from a TeamsShape: attributes, four positions with random
 * average levels, a pool of people and a team grid filled in team-then-slot order. Every value
 * comes from one generator seeded by shape.seed, so a shape yields the same input on each run as
 * long as the draws keep their order.
 */
#include "support/RandomTeams.h"

#include "support/Pools.h"

#include <random>
#include <stdexcept>

namespace qc::test {

SimulationInput RandomTeams(const TeamsShape& shape) {
    static const char* const Positions[] = {"Clerk", "Manager", "Tester", "Driver"};
    std::mt19937 random(shape.seed);
    auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    SimulationInput input;
    for (int a = 0; a < AttributeCount; ++a) {
        AttributeRecord& attribute = input.Attributes[a];
        // A few attributes left undefined: they must weigh nothing.
        attribute.Name.Store(a % 7 == 6 ? "UNDEFINED" : "A" + std::to_string(a));
        attribute.GeneralImportance = static_cast<std::int16_t>(between(0, 5));
        attribute.InterpersonalRelevance = static_cast<std::int16_t>(between(0, 5));
        attribute.RelevanceBySelf = static_cast<std::int16_t>(between(0, 5));
        attribute.Occurrence = static_cast<std::int16_t>(between(1, 5));
    }
    input.PositionList.resize(std::size(Positions));
    for (std::size_t j = 0; j < std::size(Positions); ++j)
        input.PositionList[j].Store(Positions[j]);
    input.Averages.assign(std::size(Positions), {});
    for (auto& row : input.Averages)
        for (auto& level : row)
            level = static_cast<std::int16_t>(between(-3, 5));
    input.Teams.TeamCount = static_cast<std::int16_t>(shape.teams);
    input.Teams.TeamSize = static_cast<std::int16_t>(shape.size);
    // A shape whose grid Reset refuses throws, so no test runs on a grid it did not ask for.
    if (!input.Teams.TeamGrid.Reset(shape.teams, shape.size))
        throw std::runtime_error("the grid of a random team shape is over its limit");
    for (int k = 0; k < shape.people + 3; ++k) {
        ProfileRecord person =
            Person("P" + std::to_string(k), "", Positions[between(0, std::size(Positions) - 1)]);
        for (int a = 0; a < AttributeCount; ++a) {
            person.OwnLevels[a] = static_cast<std::int16_t>(between(0, 10));
            person.CompatLevels[a] = static_cast<std::int16_t>(between(-5, 5));
        }
        input.BaselinePool.push_back(person);
    }
    for (int k = 0; k < shape.people; ++k) {
        // With size 4, person 5 goes to team 1, slot 1; the three extra people at the end of the
        // pool are never placed.
        const int t = k / shape.size;
        const int s = k % shape.size;
        input.Teams.TeamGrid.At(t, s) = input.BaselinePool[k];
        // With handEvery 3, people 0, 3, 6 and so on count as placed by hand, since k % 3 is zero
        // for them.
        input.Teams.TeamGrid.SetRecommended(t, s, shape.handEvery == 0 || k % shape.handEvery);
    }
    return input;
}

} // namespace qc::test
