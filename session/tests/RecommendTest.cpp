/*
 * Tests the team recommendation engine: slot scores on hand-worked numbers, half-away-from-zero
 * rounding, position lookup, per-position averages of compatibility levels, and whole Recommend
 * runs on a pool file in a temp folder. The RecommendTest fixture writes and loads the pool,
 * stamps it, fills the Available list and builds the position list. Shape then sets the objective
 * and grid, and PlaceByHand and CheckRecords prepare the state Recommend reads. Rows and
 * CheckedLeft read the outcome back. A randomized test checks Recommend against LiteralRun, a slow
 * direct restatement of the serpentine placement.
 */
#include "engine/Recommend.h"

#include "output/TeamListing.h"
#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "setup/AvailableList.h"
#include "setup/Selection.h"
#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace qc {
namespace {

namespace fs = std::filesystem;

using test::Person;

// Names P01, P02, ... keep the Available list in record order.
std::string NameOf(int k) {
    // For k = 7 this gives "P07" and for k = 12 "P12". Past 99 the names would no longer sort in
    // record order ("P100" sorts before "P11").
    return (k < 10 ? "P0" : "P") + std::to_string(k);
}

// A fixed shape: Some is on and Everyone off, so only teams × size people are placed and the rest
// stay checked. SevenIntoTwoTeamsOfThree leaves P07 over.
Objective Fixed(int teams, int size) {
    Objective o;
    o.OnePerson = false;
    o.Multiple = true;
    o.Everyone = false;
    o.Some = true;
    o.SomeAmountTeamsDesired = teams;
    o.SomePeoplePerTeam = size;
    return o;
}

// Only AmountTeamsDesired is given, so Recommend derives the team size from the checked count. In
// EveryoneWithTwoByHand, eight checked over two teams gives size 4.
Objective EveryoneByAmount(int teams) {
    Objective o;
    o.OnePerson = false;
    o.Multiple = true;
    o.AmountTeamsDesired = teams;
    return o;
}

// Each test owns a fresh Primary session whose pool file lives in the temp folder.
class RecommendTest : public test::TempFolder {
protected:
    // Zeroing every GeneralImportance makes every SlotScore 0 unless a test raises one, so
    // placements follow list order.
    void SetUp() override {
        TempFolder::SetUp();
        p.Pool.PoolPath = Path("Pool.qcp");
        for (AttributeRecord& a : p.Pool.AttributeTable)
            a.GeneralImportance = 0;
    }

    // Writes the pool, loads it into the list (unchecked) and builds the position list.
    void OpenPool(const std::vector<ProfileRecord>& people) {
        test::WritePool(p.Pool.PoolPath, people);
        auto table = LoadProfileTable(p.Pool.PoolPath);
        ASSERT_TRUE(table.ok());
        p.Pool.ProfileTable = *table;
        // Without a stamp matching the file, Recommend would see the table as stale.
        auto stamp = StampOf(p.Pool.PoolPath); // as Refresh ties the table to the file
        ASSERT_TRUE(stamp.ok());
        p.Pool.PoolStamp = *stamp;
        // Fill comes after the table is loaded, because items are built from its records.
        p.Setup.Available.Fill(p.Pool.ProfileTable);
        // The position list is rebuilt from the loaded table; PositionLookup and the averages are
        // indexed by it.
        BuildPositionList(p.Pool);
    }
    // People with no position, named in record order.
    void OpenPool(int count) {
        std::vector<ProfileRecord> people;
        for (int k = 1; k <= count; ++k)
            people.push_back(Person(NameOf(k)));
        OpenPool(people);
    }

    // The grid is cleared to teams × size. The objective may later make Recommend recompute the
    // shape, as GridGrows and EveryoneWithTwoByHand expect.
    void Shape(const Objective& o, int teams, int size) {
        p.Setup.Objective = o;
        p.Teams.TeamCount = static_cast<std::int16_t>(teams);
        p.Teams.TeamSize = static_cast<std::int16_t>(size);
        ASSERT_TRUE(ClearTeamGrid(p.Teams).ok());
    }

    // Places record n by hand, as Place does, without the list widget.
    void PlaceByHand(int recordNumber, int team, int slot) {
        // The index must be looked up by record, since the Available list is ordered by label.
        const int index = p.Setup.Available.IndexOfRecord(recordNumber);
        // ProfileTable is zero-based while record numbers start at 1.
        p.Teams.TeamGrid.At(team, slot) = p.Pool.ProfileTable[recordNumber - 1];
        // The person is added to ParticipantList and taken off the Available list, so they cannot
        // also be checked.
        AddParticipant(p.Teams, p.Pool.ProfileTable[recordNumber - 1]);
        p.Setup.Available.Remove(index);
    }

    // Checks records from..to inclusive, looking each one up by record number rather than by list
    // position.
    void CheckRecords(int from, int to) {
        for (int n = from; n <= to; ++n)
            p.Setup.Available.SetChecked(p.Setup.Available.IndexOfRecord(n), true);
    }

    // The grid as rows of last names, "-" for an empty slot.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int t = 0; t < p.Teams.TeamGrid.Teams(); ++t) {
            std::string row;
            for (int s = 0; s < p.Teams.TeamGrid.Slots(); ++s) {
                const ProfileRecord& r = p.Teams.TeamGrid.At(t, s);
                // A space goes before every slot but the first.
                row += (s ? " " : "") + (r.Occupied() ? r.LastName.Text() : std::string("-"));
            }
            rows.push_back(row);
        }
        return rows;
    }

    // After Recommend, only the people it could not place are expected to stay checked. The texts
    // carry the position, e.g. "P01 (Clerk)".
    std::vector<std::string> CheckedLeft() const {
        std::vector<std::string> left;
        for (const AvailableItem& item : p.Setup.Available.Items())
            if (item.Checked)
                left.push_back(item.Text);
        return left;
    }

    // The whole session: pool, setup lists and controls, and the team state.
    Primary p;
};

// Teams of three; only attribute 0 counts (importance 2, relevance 3 and 3, occurrence
// 2). The candidate, a Clerk whose holders welcome 1, has own level 2 and compatibility 1.
struct WorkedScore {
    // Shown in the test's name and in failure messages.
    const char* name;
    int slot;
    // Attribute-0 levels of the one member, who sits in slot 0 only when the candidate's slot is
    // above 0.
    int memberOwn; // of the member in slot 0, when slot > 0
    int memberCompat;
    // The expected values add up from the fit term 96, the pair products 36 (member's own 3
    // against the candidate's compatibility 1) and −24 (member's compatibility −1 against the
    // candidate's own 2), and the lookahead. In the last-slot rows each product is twice its
    // slot-1 size (72, −48) and no lookahead term appears.
    std::int64_t score;
};

// gtest calls this to print a parameter in failure output.
void PrintTo(const WorkedScore& c, std::ostream* os) {
    *os << c.name << ": slot " << c.slot << " score " << c.score;
}

class WorkedScoreTest : public ::testing::TestWithParam<WorkedScore> {};

TEST_P(WorkedScoreTest, AddsFitPairAndLookaheadTerms) {
    const WorkedScore& c = GetParam();
    Primary p;
    // With every other importance zeroed, attribute 0 alone can move the score.
    for (AttributeRecord& a : p.Pool.AttributeTable)
        a.GeneralImportance = 0;
    AttributeRecord& a = p.Pool.AttributeTable[0];
    a.GeneralImportance = 2;
    a.RelevanceBySelf = 3;
    a.InterpersonalRelevance = 3;
    a.Occurrence = 2;
    // Entry 0 stays empty and entry 1 is Clerk, so a Clerk candidate's row in the averages is 1.
    p.Pool.PositionList.resize(2);
    p.Pool.PositionList[1].Store("Clerk");
    PositionAverages averages(2);
    // The Clerk holders' mean welcome of attribute 0.
    averages[1][0] = 1;
    // Team size 3 makes slot 2 the last slot, which changes which terms apply.
    p.Teams.TeamSize = 3;
    ASSERT_TRUE(ClearTeamGrid(p.Teams).ok());
    ProfileRecord candidate = Person("Cand", "", "Clerk");
    candidate.OwnLevels[0] = 2;
    candidate.CompatLevels[0] = 1;
    candidate.OwnLevels[25] = 3; // beyond the twentieth: no effect
    ProfileRecord member = Person("Member");
    member.OwnLevels[0] = static_cast<std::int16_t>(c.memberOwn);
    member.CompatLevels[0] = static_cast<std::int16_t>(c.memberCompat);
    // In the slot-0 case the team is empty, so only the fit and lookahead terms remain.
    if (c.slot > 0)
        p.Teams.TeamGrid.At(0, 0) = member;
    const Scoring scoring{p.Pool.AttributeTable, p.Pool.PositionList, averages};
    // The candidate is scored for team 0 at the case's slot.
    EXPECT_EQ(SlotScore(p.Teams, scoring, candidate, 0, c.slot), c.score);
}

// The lambda names each instance after the case, so failures read "Table/FitAndLookahead".
INSTANTIATE_TEST_SUITE_P(
    Table, WorkedScoreTest,
    ::testing::Values(WorkedScore{"FitAndLookahead", 0, 0, 0,
                                  96 + 144}, // lookahead weight 4
                                             // pair weight 1, lookahead weight 2
                      WorkedScore{"PairAndLookahead", 1, 3, -1, 96 + 36 - 24 + 72},
                      WorkedScore{"LastSlotFirstProduct", 2, 3, 0, 96 + 72},
                      WorkedScore{"LastSlotSecondProduct", 2, 0, -1, 96 - 48},
                      WorkedScore{"LastSlotBothProducts", 2, 3, -1, 96 + 72 - 48}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rounding, HalfAwayFromZero) {
    const std::pair<float, int> cases[] = {{2.5f, 3},   {-2.5f, -3}, {2.4f, 2},   {-2.6f, -3},
                                           {0.5f, 1},   {-0.4f, 0},  {-1.5f, -2}, {3.0f, 3},
                                           {-0.5f, -1}, {1.49f, 1}};
    for (const auto& [x, rounded] : cases)
        EXPECT_EQ(RoundHalfAway(x), rounded) << x;
}

// The key is trimmed of spaces and then compared case-sensitively, and the last match wins. "
// Clerk  " finds index 3 rather than 1, and "clerk" finds only 2. No match gives 0.
TEST(PositionLookup, LastTrimmedExactMatchElseZero) {
    std::vector<FixedText<12>> list(4);
    list[1].Store("Clerk");
    list[2].Store("clerk");
    list[3].Store("Clerk");
    EXPECT_EQ(PositionLookup(list, " Clerk  "), 3);
    EXPECT_EQ(PositionLookup(list, "clerk"), 2);
    EXPECT_EQ(PositionLookup(list, "Boss"), 0);
    EXPECT_EQ(PositionLookup(list, ""), 0);
}

// A has no position, so A feeds no row.
TEST_F(RecommendTest, PositionAveragesRoundHoldersMeansAndLeaveUnheldRowsZero) {
    std::vector<ProfileRecord> people = {Person("A"), Person("B", "", "Clerk"),
                                         Person("C", "", "Clerk"), Person("D", "", "Boss")};
    people[1].CompatLevels[0] = 1;
    people[2].CompatLevels[0] = 2; // mean 1.5
    people[1].CompatLevels[1] = -1;
    people[2].CompatLevels[1] = -2; // mean -1.5
    people[3].CompatLevels[0] = -3;
    OpenPool(people);
    // Clerk's attribute 0 averages (1 + 2) / 2 = 1.5, which rounds to 2. Its attribute 1 averages
    // −1.5, which rounds to −2. Boss has one holder, so it keeps −3.
    const PositionAverages averages = ComputePositionAverages(p.Pool);
    ASSERT_EQ(averages.size(), 3u); // empty entry 0, Clerk, Boss
    // Row 0 belongs to the empty entry and stays all zero.
    EXPECT_EQ(averages[0], (std::array<std::int16_t, AttributeCount>{}));
    EXPECT_EQ(averages[1][0], 2);
    EXPECT_EQ(averages[1][1], -2);
    EXPECT_EQ(averages[2][0], -3);
}

// With every importance 0 every score is 0, so the list order decides along the
// serpentine order; the shape, hand placements and leftovers are what is tested.
struct RunCase {
    const char* name;
    Objective objective;
    int gridTeams, gridSize;
    // Records 1..people are written, named P01, P02, and so on.
    int people;
    std::vector<std::array<int, 3>> byHand; // record, team, slot
    // Expected last names per team after Recommend, with "-" for an empty slot.
    std::vector<std::string> rows;
    // Names still checked afterwards, in list order.
    std::vector<std::string> left;
    // TeamSize as Recommend leaves it, which may differ from the grid's starting width.
    int teamSize;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class RecommendRuns : public RecommendTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RecommendRuns, FillsAlongTheSerpentine) {
    const RunCase& r = GetParam();
    OpenPool(r.people);
    Shape(r.objective, r.gridTeams, r.gridSize);
    for (const auto& [record, team, slot] : r.byHand)
        PlaceByHand(record, team, slot);
    // Every case places records 1..k by hand, so checking starts at k + 1.
    CheckRecords(static_cast<int>(r.byHand.size()) + 1, r.people);
    // Counted before the run, since placed people leave the list.
    const int checked = p.Setup.Available.CheckedCount();

    ASSERT_TRUE(Recommend(p).ok());
    EXPECT_EQ(Rows(), r.rows);
    EXPECT_EQ(CheckedLeft(), r.left);
    EXPECT_EQ(p.Teams.TeamSize, r.teamSize);
    // Every checked person ends in ParticipantList, placed or not; SevenIntoTwoTeamsOfThree
    // expects 7 including the leftover P07.
    EXPECT_EQ(static_cast<int>(p.Teams.ParticipantList.size()), r.byHand.size() + checked);
    // Calculate and Place stay enabled only while someone is still checked.
    EXPECT_EQ(p.Setup.Controls.Calculate, !r.left.empty());
    EXPECT_EQ(p.Setup.Controls.Place, !r.left.empty());
    EXPECT_TRUE(p.Setup.Controls.TeamOutput);
    EXPECT_TRUE(p.Setup.Controls.Simulator);
    EXPECT_EQ(p.Setup.Controls.IncludeCaption,
              "Available (" + std::to_string(r.left.size()) + " Selected)");
    ASSERT_TRUE(p.Setup.Gains); // recommended teams show their expected gains
    EXPECT_EQ(p.Setup.Controls.Results, ResultsTextOf(p.Teams, p.Setup.Gains));
}

// Slot 0 is filled team by team forward, slot 1 backward, and so on. In TwoTeamsOfTwo, P01 and P02
// take slot 0 of teams 0 and 1, then P03 goes to team 1 and P04 to team 0. With two placed by
// hand, team 0's slots 0 and 1 are skipped, so P03 and P04 land in team 1.
const RunCase kRuns[] = {
    {"TwoTeamsOfTwo", Fixed(2, 2), 2, 2, 4, {}, {"P01 P04", "P02 P03"}, {}, 2},
    {"SevenIntoTwoTeamsOfThree",
     Fixed(2, 3),
     2,
     3,
     7,
     {},
     {"P01 P04 P05", "P02 P03 P06"},
     {"P07"},
     3},
    {"ThreeIntoTwoTeamsOfThree", Fixed(2, 3), 2, 3, 3, {}, {"P01 - -", "P02 P03 -"}, {}, 3},
    {"HandPlacedSlotSkipped", Fixed(2, 2), 2, 2, 4, {{1, 1, 0}}, {"P02 P04", "P01 P03"}, {}, 2},
    // Ten people for two teams, two placed by hand: the eight checked ones make teams of
    // four, so two are left over in a grid of five.
    {"EveryoneWithTwoByHand",
     EveryoneByAmount(2),
     2,
     5,
     10,
     {{1, 0, 0}, {2, 0, 1}},
     {"P01 P02 P05 P08 -", "P03 P04 P06 P07 -"},
     {"P09", "P10"},
     4},
    // The grid grows to the recomputed shape, keeping the person placed.
    {"GridGrows", Fixed(2, 2), 1, 1, 4, {{1, 0, 0}}, {"P01 P04", "P02 P03"}, {}, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, RecommendRuns, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// All three welcome 1 and only attribute 0 counts, so P02 and P03 (own 3) outscore P01 (own 1). Of
// the tied pair, the earlier in the list wins.
TEST_F(RecommendTest, BestEmployeeHasTheHighestFitEarliestOnATie) {
    std::vector<ProfileRecord> people = {Person("P01", "", "Clerk"), Person("P02", "", "Clerk"),
                                         Person("P03", "", "Clerk")};
    for (ProfileRecord& r : people)
        r.CompatLevels[0] = 1;
    people[0].OwnLevels[0] = 1;
    people[1].OwnLevels[0] = 3;
    people[2].OwnLevels[0] = 3;
    OpenPool(people);
    p.Pool.AttributeTable[0].GeneralImportance = 1;
    p.Pool.AttributeTable[0].RelevanceBySelf = 1;
    p.Pool.AttributeTable[0].Occurrence = 1;
    // A default objective on a one-slot grid places a single person.
    Shape(Objective{}, 1, 1);
    CheckRecords(1, 3);
    ASSERT_TRUE(Recommend(p).ok());
    EXPECT_EQ(Rows(), std::vector<std::string>{"P02"});
    // Everyone left over keeps their checked mark and their position text.
    EXPECT_EQ(CheckedLeft(), (std::vector<std::string>{"P01 (Clerk)", "P03 (Clerk)"}));
}

TEST_F(RecommendTest, StructurePositionsComeFirstThenTheBest) {
    // Two X holders, plus one A and one B.
    OpenPool({Person("P01", "", "X"), Person("P02", "", "A"), Person("P03", "", "B"),
              Person("P04", "", "X")});
    Objective o = Fixed(1, 3);
    // Slots 0 and 1 go to the structure's positions in order, and slot 2 to the best of the rest.
    // Every score is 0, so P01 comes before P04.
    o.Structure = {"A", "B"};
    Shape(o, 1, 3);
    CheckRecords(1, 4);
    ASSERT_TRUE(Recommend(p).ok());
    EXPECT_EQ(Rows(), std::vector<std::string>{"P02 P03 P01"});
}

TEST_F(RecommendTest, RefusesAShapeBeyondTheLimitChangingNothing) {
    OpenPool(3);
    Shape(Fixed(2, 2), 2, 2);
    // 999 × 999 = 998001 exceeds the limit named in the error.
    p.Setup.Objective = Fixed(999, 999);
    CheckRecords(1, 3);
    const Status status = Recommend(p);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().reason.find("32767"), std::string::npos);
    // Nothing changes on refusal: the shape, the grid width and the checked marks stay as they
    // were.
    EXPECT_EQ(p.Teams.TeamCount, 2);
    EXPECT_EQ(p.Teams.TeamGrid.Slots(), 2);
    EXPECT_EQ(p.Setup.Available.CheckedCount(), 3);
    EXPECT_EQ(p.Teams.ParticipantList.size(), 1u);
}

TEST_F(RecommendTest, RefusesAnUnreadablePoolNamingTheFile) {
    OpenPool(2);
    Shape(Fixed(1, 2), 1, 2);
    CheckRecords(1, 2);
    fs::remove(p.Pool.PoolPath);
    // A folder with the pool's name makes the read fail while the path stays the same.
    fs::create_directory(p.Pool.PoolPath); // reading a folder fails
    const Status status = Recommend(p);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().file, p.Pool.PoolPath);
    EXPECT_EQ(p.Setup.Available.CheckedCount(), 2);
}

TEST_F(RecommendTest, RefusesARecordTheTableNoLongerHoldsAndChangesNothing) {
    OpenPool(3);
    Shape(Fixed(1, 3), 1, 3);
    CheckRecords(1, 3);
    // The table now holds records 1 and 2 only.
    p.Pool.ProfileTable.pop_back(); // record 3 is checked but gone
    const TeamState before = p.Teams;
    const Status status = Recommend(p);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().file, p.Pool.PoolPath);
    EXPECT_EQ(status.error().reason, "record 3 is no longer in the pool");
    EXPECT_EQ(p.Teams.ParticipantList, before.ParticipantList);
    // The 1 × 3 grid is still empty, so nothing was placed before the refusal.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"- - -"}));
    EXPECT_EQ(p.Setup.Available.CheckedCount(), 3);
}

// The placement written the slow, obvious way, to check the fast one against: every
// candidate scored afresh by SlotScore, eligibility by a scan of the structure, the team
// and the remaining candidates.
std::vector<std::string> LiteralRun(TeamState teams, const Scoring& scoring,
                                    const std::vector<std::string>& structure,
                                    std::vector<ProfileRecord> candidates) {
    // Positions are compared by their Text().
    const auto trim = [](const FixedText<12>& t) { return t.Text(); };
    // A candidate may take slot s of team t unless some position the team still lacks is held by a
    // remaining candidate. In that case only holders of a lacking position qualify. Some candidate
    // always passes, since the one holding the pressing position lacks it too.
    const auto eligible = [&](const ProfileRecord& c, int t, int s) {
        const auto lacks = [&](const std::string& pos) {
            int required = 0;
            int held = 0;
            for (const std::string& e : structure)
                required += std::string(TrimSpaces(e)) == pos;
            // Only slots before s count as held, matching the order in which slots are filled.
            for (int k = 0; k < s; ++k)
                held += teams.TeamGrid.At(t, k).Occupied() &&
                        trim(teams.TeamGrid.At(t, k).Position) == pos;
            return required > held;
        };
        bool pressing = false;
        for (const FixedText<12>& q : scoring.PositionList)
            for (const ProfileRecord& other : candidates)
                pressing = pressing || (lacks(trim(q)) && trim(other.Position) == trim(q));
        return !pressing || lacks(trim(c.Position));
    };
    bool forward = true;
    // Goes forward over teams on even slots and backward on odd ones, up to the shape's TeamSize
    // rather than the grid's width. It stops as soon as the candidates run out.
    for (int s = 0; s < teams.TeamSize && !candidates.empty(); ++s, forward = !forward)
        for (int i = 0; i < teams.TeamCount && !candidates.empty(); ++i) {
            const int t = forward ? i : teams.TeamCount - 1 - i;
            // Slots placed by hand are skipped, not refilled.
            if (teams.TeamGrid.At(t, s).Occupied())
                continue;
            int best = -1;
            std::int64_t bestScore = 0;
            for (std::size_t c = 0; c < candidates.size(); ++c) {
                const std::int64_t score = SlotScore(teams, scoring, candidates[c], t, s);
                // The strict > keeps the earliest of equal scores, so candidates must follow the
                // Available list order.
                if ((best < 0 || score > bestScore) && eligible(candidates[c], t, s)) {
                    best = static_cast<int>(c);
                    bestScore = score;
                }
            }
            teams.TeamGrid.At(t, s) = candidates[best];
            candidates.erase(candidates.begin() + best);
        }
    std::vector<std::string> rows;
    // Every slot of the grid, empty ones included, so the two layouts compare slot for slot.
    for (int t = 0; t < teams.TeamGrid.Teams(); ++t)
        for (int s = 0; s < teams.TeamGrid.Slots(); ++s)
            rows.push_back(teams.TeamGrid.At(t, s).LastName.Text());
    return rows;
}

TEST_F(RecommendTest, EqualsTheLiteralRunOnRandomPools) {
    // A fixed seed makes each failing round reproducible.
    std::mt19937 random(20240611);
    const auto level = [&](int lo, int hi) {
        return static_cast<std::int16_t>(std::uniform_int_distribution<int>(lo, hi)(random));
    };
    // The blank, the leading space and the lower-case "b" exercise trimming and case-sensitive
    // matching.
    const char* positions[] = {"", "A", "B", "C", " A", "b"};
    for (int round = 0; round < 40; ++round) {
        // Each round starts from a fresh session state, and the pool file is written anew.
        p.Teams = TeamState{};
        p.Setup = SetupState{};
        fs::remove(p.Pool.PoolPath);
        for (AttributeRecord& a : p.Pool.AttributeTable) {
            a.GeneralImportance = level(0, 3);
            a.RelevanceBySelf = level(0, 3);
            a.InterpersonalRelevance = level(0, 3);
            a.Occurrence = level(0, 3);
        }
        const int count = level(6, 30);
        std::vector<ProfileRecord> people;
        for (int k = 1; k <= count; ++k) {
            ProfileRecord r = Person(NameOf(k), "", positions[level(0, 5)]);
            for (int a = 0; a < AttributeCount; ++a) {
                r.OwnLevels[a] = level(0, 3);
                // Mostly welcoming, so that positions' averages and the fit term matter.
                r.CompatLevels[a] = level(-1, 3);
            }
            people.push_back(r);
        }
        OpenPool(people);
        const int teams = level(1, 4);
        const int size = level(1, 6);
        Objective o = Fixed(teams, size);
        // Zero to three structure entries, never the blank position.
        for (int e = level(0, 3); e > 0; --e)
            o.Structure.push_back(positions[level(1, 5)]);
        Shape(o, teams, size + level(0, 1)); // sometimes a wider grid than the shape
        // Records 1..count/5 go to random slots inside the shape before any checking.
        for (int n = 1; n <= count / 5; ++n)
            PlaceByHand(n, level(0, teams - 1), level(0, size - 1));
        std::vector<ProfileRecord> candidates;
        // Each remaining item is checked with odds 3 in 4. Candidates are collected in list order,
        // which LiteralRun's tie-break depends on.
        for (int i = 0; i < p.Setup.Available.Count(); ++i)
            if (level(0, 3) != 0) {
                p.Setup.Available.SetChecked(i, true);
                candidates.push_back(
                    p.Pool.ProfileTable[p.Setup.Available.Item(i).RecordNumber - 1]);
            }
        if (candidates.empty())
            continue;
        // Copied before Recommend, with the shape set to the objective's and not to the possibly
        // wider grid.
        TeamState literal = p.Teams;
        literal.TeamCount = static_cast<std::int16_t>(teams);
        literal.TeamSize = static_cast<std::int16_t>(size);
        // Computed from the pool beforehand; Recommend is expected to store the same averages.
        const PositionAverages averages = ComputePositionAverages(p.Pool);
        const Scoring scoring{p.Pool.AttributeTable, p.Pool.PositionList, averages};
        ASSERT_TRUE(Recommend(p).ok());
        EXPECT_EQ(p.PositionAverages, averages);
        std::vector<std::string> rows;
        for (int t = 0; t < p.Teams.TeamGrid.Teams(); ++t)
            for (int s = 0; s < p.Teams.TeamGrid.Slots(); ++s)
                rows.push_back(p.Teams.TeamGrid.At(t, s).LastName.Text());
        EXPECT_EQ(rows, LiteralRun(literal, scoring, o.Structure, candidates)) << "round " << round;
    }
}

} // namespace
} // namespace qc
