/*
 * Checks that PlaceCandidates fills teams exactly as test::ReferencePlacement does, on every
 * kernel and thread count. Draw makes random inputs from a fixed seed: weights, position averages,
 * grid shapes, people placed by hand, structures and sometimes Together or Apart rules.
 * PlacementTest compares the placed flags, the left-out lists and the whole grid over 400 rounds.
 * LargeTeamTest builds single teams big enough that the summed levels leave 16 bits. A kernel this
 * processor lacks is skipped rather than failed.
 */
#include "engine/Recommend.h"

#include "ReferencePlacement.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qc {
namespace {

// One placement's input, drawn at random: candidates are records 1..n, people placed by
// hand the records after them.
struct Drawn {
    AttributeTable attributes{};
    std::vector<FixedText<12>> positions;
    PositionAverages averages;
    TeamState teams;
    std::vector<ProfileRecord> candidates;
    std::vector<std::string> structure;
    RuleSet rules;
    // The candidates' record numbers, 1 to n, in candidate order.
    std::vector<int> candidateRecords;
    // Per team, the record numbers of the people placed by hand within the first TeamSize slots.
    TeamMembers placed;
};

ProfileRecord Named(const std::string& name, const char* position) {
    ProfileRecord r;
    r.LastName.Store(name);
    r.Position.Store(position);
    r.InUse = True16;
    // HasPosition is set only for a non-empty position text.
    r.HasPosition = position[0] != '\0' ? True16 : False16;
    return r;
}

class Draw {
public:
    explicit Draw(unsigned seed) : random_(seed) {}

    // Draws inclusively from lo to hi.
    int operator()(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    // A level on its scale, and now and then one of a damaged file.
    std::int16_t Level(int lo, int hi) {
        // About one draw in 61 gives a value from -300 to 300, outside every scale, so the
        // clamping of damaged levels is exercised.
        if ((*this)(0, 60) == 0)
            return static_cast<std::int16_t>((*this)(-300, 300));
        return static_cast<std::int16_t>((*this)(lo, hi));
    }

    Drawn Input(int most) {
        Drawn d;
        Draw& draw = *this;
        const bool silent = draw(0, 15) == 0; // every weight 0: every score ties
        for (AttributeRecord& a : d.attributes) {
            // Otherwise about one attribute in five gets importance 0, which drops it from the fit
            // and pair terms.
            a.GeneralImportance = silent || draw(0, 4) == 0 ? 0 : Level(0, 3);
            a.RelevanceBySelf = Level(0, 3);
            a.InterpersonalRelevance = Level(0, 3);
            a.Occurrence = Level(0, 3);
        }
        // " A" (leading space) and "b" (lower case) test trimming and case; "b", at index 5, lies
        // beyond the five list entries, so it is a position the pool does not list.
        const char* names[] = {"", "A", "B", "C", " A", "b"};
        d.positions.resize(5);
        for (int j = 1; j < 5; ++j)
            d.positions[j].Store(names[j]);
        // One averages row for each entry of the position list, the empty entry 0 included.
        d.averages.assign(d.positions.size(), {});
        for (auto& row : d.averages)
            for (std::int16_t& v : row)
                v = Level(-3, 3);

        const int teamCount = draw(1, 6);
        const int teamSize = draw(1, 8);
        d.teams.TeamCount = static_cast<std::int16_t>(teamCount);
        d.teams.TeamSize = static_cast<std::int16_t>(teamSize);
        // Sometimes a grid wider than the shape, as a smaller recomputed shape leaves it.
        EXPECT_TRUE(d.teams.TeamGrid.Reset(teamCount, teamSize + draw(0, 1)).ok());

        // The count may be 0, so a placement with no candidates is tested too.
        const int count = draw(0, most);
        for (int k = 0; k < count; ++k) {
            ProfileRecord r = Named("C" + std::to_string(k), names[draw(0, 5)]);
            // Copies of an earlier candidate tie with them: the earlier must win.
            if (k > 0 && draw(0, 4) == 0) {
                const ProfileRecord& earlier = d.candidates[draw(0, k - 1)];
                r.Position = earlier.Position;
                r.OwnLevels = earlier.OwnLevels;
                r.CompatLevels = earlier.CompatLevels;
            } else {
                for (int a = 0; a < AttributeCount; ++a) {
                    r.OwnLevels[a] = Level(0, 3);
                    r.CompatLevels[a] = Level(-3, 3);
                }
            }
            d.candidates.push_back(r);
            d.candidateRecords.push_back(k + 1);
        }
        d.placed.assign(teamCount, {});
        // Up to a third of the team places are filled by hand; two draws may hit the same place,
        // and the later overwrites the earlier.
        for (int h = draw(0, teamCount * teamSize / 3); h > 0; --h) {
            ProfileRecord& place =
                d.teams.TeamGrid.At(draw(0, teamCount - 1), draw(0, d.teams.TeamGrid.Slots() - 1));
            // The name stays empty here and is filled in with a record number below.
            place = Named("", names[draw(0, 5)]);
            for (int a = 0; a < AttributeCount; ++a) {
                place.OwnLevels[a] = Level(0, 3);
                place.CompatLevels[a] = Level(-3, 3);
            }
        }
        // The people by hand are the records after the candidates, in team then slot
        // order, as MembersOf lists them.
        int next = count + 1;
        for (int t = 0; t < teamCount; ++t)
            for (int s = 0; s < d.teams.TeamGrid.Slots(); ++s)
                if (d.teams.TeamGrid.At(t, s).Occupied()) {
                    d.teams.TeamGrid.At(t, s).LastName.Store("H" + std::to_string(next));
                    // A person in the extra column beyond TeamSize still gets a record number but
                    // is not listed in placed.
                    if (s < teamSize)
                        d.placed[t].push_back(next);
                    ++next;
                }
        // Zero to three structure entries, possibly "" or the unlisted "b".
        for (int e = draw(0, 3); e > 0; --e)
            d.structure.push_back(names[draw(0, 5)]);
        // Rules only when at least two record numbers exist. Each rule draws two to four people,
        // two in three being Apart; repeats are dropped, and a rule left with fewer than two
        // people is not kept.
        if (draw(0, 1) && next > 2)
            for (int r = draw(1, 6); r > 0; --r) {
                Rule rule{draw(0, 2) ? RuleKind::Apart : RuleKind::Together, {}};
                for (int n = draw(2, 4); n > 0; --n) {
                    const int person = draw(1, next - 1);
                    if (std::find(rule.People.begin(), rule.People.end(), person) ==
                        rule.People.end())
                        rule.People.push_back(person);
                }
                if (rule.People.size() >= 2)
                    d.rules.push_back(rule);
            }
        return d;
    }

private:
    std::mt19937 random_;
};

struct Machine {
    const char* name;
    ScanKernel kernel;
    int threads;
};

void PrintTo(const Machine& m, std::ostream* os) {
    *os << m.name;
}

class PlacementTest : public ::testing::TestWithParam<Machine> {
protected:
    // Skipped rather than failed where the processor lacks the kernel.
    void SetUp() override {
        if (!KernelAvailable(GetParam().kernel))
            GTEST_SKIP() << "this processor has no " << GetParam().name << " kernel";
    }
    PlacementTuning Tuning() const { return {GetParam().kernel, GetParam().threads}; }
};

// Everything a placement leaves: the grid's people and marks and who was placed.
void ExpectSameTeams(const TeamState& got, const TeamState& want) {
    // ASSERT stops the comparison when the shapes differ, before any At call could go past the
    // smaller grid.
    ASSERT_EQ(got.TeamGrid.Teams(), want.TeamGrid.Teams());
    ASSERT_EQ(got.TeamGrid.Slots(), want.TeamGrid.Slots());
    for (int t = 0; t < got.TeamGrid.Teams(); ++t)
        for (int s = 0; s < got.TeamGrid.Slots(); ++s) {
            // Compares the names first, so a failure reads as a readable name mismatch before the
            // full record comparison.
            EXPECT_EQ(got.TeamGrid.At(t, s).LastName.Text(), want.TeamGrid.At(t, s).LastName.Text())
                << "team " << t << " slot " << s;
            EXPECT_TRUE(got.TeamGrid.At(t, s) == want.TeamGrid.At(t, s));
            EXPECT_EQ(got.TeamGrid.Recommended(t, s), want.TeamGrid.Recommended(t, s));
        }
}

TEST_P(PlacementTest, PlacesAsTheReferenceOnRandomPools) {
    // A fixed seed, so a failing round recurs on every run; SCOPED_TRACE names the round.
    Draw draw(20250611);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Mostly small pools; some of a few blocks, which two threads share and which
        // are laid out anew as they empty.
        const Drawn d = draw.Input(round % 4 == 0 ? 150 : 30);
        const Scoring scoring{d.attributes, d.positions, d.averages};
        // Both placements start from the same copy of the drawn teams.
        TeamState got = d.teams;
        TeamState want = d.teams;
        if (d.rules.empty()) {
            const std::vector<bool> placed =
                PlaceCandidates(got, d.candidates, scoring, d.structure, Tuning());
            EXPECT_EQ(placed, test::ReferencePlacement(want, d.candidates, scoring, d.structure));
        } else {
            // The rules go in with the candidates' record numbers and the hand-placed lists, so
            // that rules naming hand-placed people can be kept.
            const PlacementRules rules{d.rules, d.candidateRecords, d.placed};
            const RulePlacement done =
                PlaceCandidates(got, d.candidates, scoring, d.structure, rules, Tuning());
            const RulePlacement reference =
                test::ReferencePlacement(want, d.candidates, scoring, d.structure, rules);
            EXPECT_EQ(done.Placed, reference.Placed);
            EXPECT_EQ(done.LeftOut, reference.LeftOut);
        }
        ExpectSameTeams(got, want);
        // Stops at the first failing round, so one fault does not flood the output.
        if (HasFailure())
            return;
    }
}

// Teams so large that a sum of levels leaves 16 bits: past 10,922 members of own level 3
// (and compatibility -3), up to the grid's 32,767 places in one team.
struct LargeTeam {
    const char* name;
    int members; // placed by hand before the places the candidates fill
    int places;
};

void PrintTo(const LargeTeam& c, std::ostream* os) {
    *os << c.name;
}

class LargeTeamTest : public ::testing::TestWithParam<std::tuple<LargeTeam, Machine>> {};

TEST_P(LargeTeamTest, PlacesAsTheReference) {
    const auto& [shape, machine] = GetParam();
    if (!KernelAvailable(machine.kernel))
        GTEST_SKIP() << "this processor has no " << machine.name << " kernel";
    Draw draw(77);
    AttributeTable attributes{};
    // Importance, interpersonal relevance and occurrence at 3 give the largest pair weight, 27;
    // the drawn relevance-by-self affects only the fit term.
    for (AttributeRecord& a : attributes) {
        a.GeneralImportance = 3;
        a.InterpersonalRelevance = 3;
        a.Occurrence = 3;
        a.RelevanceBySelf = static_cast<std::int16_t>(draw(0, 3));
    }
    // One empty position entry and one averages row; the people are given no position.
    const std::vector<FixedText<12>> positions(1);
    const PositionAverages averages(1);
    TeamState teams;
    teams.TeamSize = static_cast<std::int16_t>(shape.places);
    ASSERT_TRUE(teams.TeamGrid.Reset(1, shape.places).ok());
    for (int s = 0; s < shape.members; ++s) {
        ProfileRecord& m = teams.TeamGrid.At(0, s);
        m = Named("H" + std::to_string(s), "");
        for (int a = 0; a < AttributeCount; ++a) {
            // Half the attributes at the ends of their scales, half anywhere.
            m.OwnLevels[a] = static_cast<std::int16_t>(a % 2 ? 3 : draw(0, 3));
            m.CompatLevels[a] = static_cast<std::int16_t>(a % 2 ? -3 : draw(-3, 3));
        }
    }
    std::vector<ProfileRecord> candidates;
    // Sixty candidates is more than the open places in every shape (28, 28 and 47), so some are
    // always left unplaced.
    for (int k = 0; k < 60; ++k) {
        ProfileRecord r = Named("C" + std::to_string(k), "");
        for (int a = 0; a < AttributeCount; ++a) {
            r.OwnLevels[a] = static_cast<std::int16_t>(draw(0, 3));
            r.CompatLevels[a] = static_cast<std::int16_t>(draw(-3, 3));
        }
        candidates.push_back(r);
    }
    const Scoring scoring{attributes, positions, averages};
    TeamState got = teams;
    const std::vector<bool> placed =
        PlaceCandidates(got, candidates, scoring, {}, {machine.kernel, machine.threads});
    // The reference fills `teams` itself, which then serves as the expected grid.
    EXPECT_EQ(placed, test::ReferencePlacement(teams, candidates, scoring, {}));
    ExpectSameTeams(got, teams);
}

// Automatic is given 0 threads and picks its own; the others run on one and on two threads.
const Machine kMachines[] = {
    {"Portable", ScanKernel::Portable, 1},   {"Sse2", ScanKernel::Sse2, 1},
    {"Avx2", ScanKernel::Avx2, 1},           {"PortableTwoThreads", ScanKernel::Portable, 2},
    {"Sse2TwoThreads", ScanKernel::Sse2, 2}, {"Avx2TwoThreads", ScanKernel::Avx2, 2},
    {"Automatic", ScanKernel::Automatic, 0},
};

INSTANTIATE_TEST_SUITE_P(Kernels, PlacementTest, ::testing::ValuesIn(kMachines),
                         [](const auto& info) { return std::string(info.param.name); });

// 10,922 and 10,923 members sit on either side of the 16-bit limit; WholeGrid fills a team up to
// the grid's 32,767 places.
const LargeTeam kLargeTeams[] = {
    {"SumsFitSixteenBits", 10'922, 10'950},
    {"SumsJustPastSixteenBits", 10'923, 10'950},
    {"WholeGrid", 32'720, 32'767},
};

// Crosses every shape with every machine, 3 x 7 = 21 tests, named by joining the two names, e.g.
// "WholeGridAvx2TwoThreads".
INSTANTIATE_TEST_SUITE_P(Kernels, LargeTeamTest,
                         ::testing::Combine(::testing::ValuesIn(kLargeTeams),
                                            ::testing::ValuesIn(kMachines)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

} // namespace
} // namespace qc
