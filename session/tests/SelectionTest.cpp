/*
 * Tests the list of available people and the session commands that check, place, reset and refresh
 * people against the team grid. The AvailableList tests build the list straight from profile
 * tables and check its order, its filter and its item text. The SelectionTest fixture writes a
 * pool file into its temporary folder, and Refresh loads that file into a Primary. The tests then
 * drive ItemCheck, Place, SelectAll, ClearAll and Reset through p.Teams and p.Setup, and assert on
 * the captions, the commands, the grid shape and the results text. SelectAllTest runs a batch
 * command on one Primary and single checks on a second Primary loaded from the same pool, then
 * requires both to end in the same state.
 */
#include "setup/Selection.h"

#include "session/Flows.h"
#include "session/Primary.h"
#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qc {
namespace {

using test::Person;

// Builds a multiple-team objective that covers everyone. With byAmount the number is the team
// count, so checking more people grows each team's size (2 teams of 2 become 2 of 3). Otherwise
// the number is the size of each team, so the team count grows instead (2 of 2 become 3 of 2).
Objective Everyone(bool byAmount, int number) {
    Objective o;
    o.OnePerson = false;
    o.Multiple = true;
    o.Everyone = true;
    o.ByAmountTeams = byAmount;
    o.ByPeoplePerTeam = !byAmount;
    (byAmount ? o.AmountTeamsDesired : o.PeoplePerTeam) = number;
    return o;
}

// Fixture holding one Primary whose pool file sits inside the temporary folder set up by
// TempFolder.
class SelectionTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        // The pool path must be set before OpenPool, because the helper writes to this path and
        // Refresh reads from it.
        p.Pool.PoolPath = Path("Pool.qcp");
    }

    // A pool of people named A1, A2, ... in record order; the list shows them in that order.
    void OpenPool(int count) {
        std::vector<ProfileRecord> people;
        // Numbers below 10 are zero-padded so that text order matches record order: "A02" sorts
        // before "A10", whereas "A2" would sort after it.
        for (int k = 1; k <= count; ++k)
            people.push_back(Person("A" + std::string(k < 10 ? "0" : "") + std::to_string(k)));
        test::WritePool(p.Pool.PoolPath, people);
        // Refresh rebuilds p.Pool and the available list from the file just written, so every item
        // starts unchecked.
        ASSERT_TRUE(Refresh(p).ok());
    }

    // Sets the shape as 16-bit fields and rebuilds the grid, so the grid's dimensions match the
    // new count and size before anything is placed.
    void Shape(int teams, int size) {
        p.Teams.TeamCount = static_cast<std::int16_t>(teams);
        p.Teams.TeamSize = static_cast<std::int16_t>(size);
        ASSERT_TRUE(ClearTeamGrid(p.Teams).ok());
    }

    // Returns an empty string for success, so two statuses can be compared by their text alone, as
    // the Select All refusal test does.
    std::string Message(const Status& status) { return status.ok() ? "" : status.error().reason; }

    Primary p;
};

// Equal texts that differ only in case keep record order. Record 6 (empty name) comes first, then
// "Adams" (2) before "ADAMS" (4), then "baker (Clerk)" (5), then "smith, Bo" (1) before "Smith,
// bo" (3).
TEST(AvailableListOrder, CaseInsensitiveWithEqualTextsInRecordOrder) {
    const ProfileTable table = {Person("smith", "Bo"),        Person("Adams"),
                                Person("Smith", "bo"),        Person("ADAMS"),
                                Person("baker", "", "Clerk"), Person("")};
    AvailableList list;
    list.Fill(table);
    std::vector<int> records;
    for (const AvailableItem& item : list.Items())
        records.push_back(item.RecordNumber);
    EXPECT_EQ(records, (std::vector<int>{6, 2, 4, 5, 1, 3}));
    // Item 3 is record 5, which has no first name, so its position follows the surname in
    // parentheses.
    EXPECT_EQ(list.Item(3).Text, "baker (Clerk)");
    EXPECT_EQ(list.CheckedCount(), 0);

    // An item put back goes where the order puts it, and counts if checked.
    list.Remove(4); // record 1, "smith, Bo"
    // Record 1 comes back checked and lands at index 4 again, because its text sorts there; it is
    // the only checked item, so the count becomes 1.
    list.Insert({ItemText(table[0]), 1, true});
    records.clear();
    for (const AvailableItem& item : list.Items())
        records.push_back(item.RecordNumber);
    EXPECT_EQ(records, (std::vector<int>{6, 2, 4, 5, 1, 3}));
    EXPECT_EQ(list.CheckedCount(), 1);
}

// The filter narrows what is shown by name or position, ignoring case, and leaves the
// items themselves, their checks and their count alone, whatever happens to the list.
TEST(AvailableListFilter, NarrowsWhatIsShownAndKeepsTheChecks) {
    const ProfileTable table = {Person("Smith", "John", "Clerk"),
                                Person("\xC3\x89mile", "", "Manager"),
                                Person("Jones", "Ann", "Clerk"), Person("Baker", "Eve", "Driver")};
    AvailableList list;
    list.Fill(table);
    // Baker is checked before any filter is set; the final asserts expect this check to survive
    // every filter that hides the item.
    list.SetChecked(list.IndexOfRecord(4), true); // Baker, not shown below
    const auto shown = [&] {
        std::vector<std::string> texts;
        for (int row = 0; row < list.ShownCount(); ++row)
            texts.push_back(list.Item(list.ShownItem(row)).Text);
        return texts;
    };
    list.SetFilter("cLERK");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Jones, Ann (Clerk)", "Smith, John (Clerk)"}));
    EXPECT_EQ(list.Count(), 4);
    // ShownItem maps a visible row to an item index. Under "clerk", row 0 is Jones and row 1 is
    // Smith, because shown rows keep the list order.
    list.SetChecked(list.ShownItem(1), true); // Smith
    list.SetFilter("\xC3\xA9mile");
    EXPECT_EQ(shown(), (std::vector<std::string>{"\xC3\x89mile (Manager)"}));
    list.SetFilter("nobody");
    EXPECT_EQ(list.ShownCount(), 0);

    // The filter stays while items leave and come back.
    list.SetFilter("smith");
    // The item is copied before Remove so that Insert can bring it back with its text, its record
    // number and its check.
    const AvailableItem smith = list.Item(list.ShownItem(0));
    list.Remove(list.ShownItem(0));
    EXPECT_EQ(list.ShownCount(), 0);
    list.Insert(smith);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Smith, John (Clerk)"}));

    list.SetFilter("");
    EXPECT_EQ(list.ShownCount(), 4);
    // Two checks remain: Baker's, and Smith's, which was carried through the removal and
    // reinsertion by the copied item.
    EXPECT_EQ(list.CheckedCount(), 2);
    EXPECT_TRUE(list.Item(list.IndexOfRecord(1)).Checked);
    EXPECT_TRUE(list.Item(list.IndexOfRecord(4)).Checked);
}

TEST(AvailableListText, NamesAndPositions) {
    struct Case {
        ProfileRecord record;
        const char* item;
        const char* label;
    } cases[] = {
        {Person("Smith", "John", "Clerk"), "Smith, John (Clerk)", "Smith, John (Clerk)"},
        {Person("Smith", "", "Clerk"), "Smith (Clerk)", "Smith (Clerk)"},
        {Person("", "Anna"), "Anna", "Anna"},
        {Person("Smith"), "Smith", "Smith"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemText(c.record), c.item);
        EXPECT_EQ(PersonLabel(c.record), c.label);
    }
    // The label follows the stored flags, not the text fields.
    ProfileRecord unflagged = Person("Smith", "Anna", "Clerk");
    // With both flags cleared, PersonLabel joins the raw fields with no comma or parentheses,
    // giving "SmithAnna" even though the text fields are unchanged.
    unflagged.HasBothNames = False16;
    unflagged.HasPosition = False16;
    EXPECT_EQ(PersonLabel(unflagged), "SmithAnna");
}

TEST_F(SelectionTest, RefreshListsEveryRecordUncheckedAndResetsTheCommands) {
    OpenPool(3);
    p.Setup.Controls.Calculate = p.Setup.Controls.Place = p.Setup.Controls.TeamOutput = true;
    // A participant added before Refresh must be gone afterwards: the list is left with one
    // unoccupied record.
    AddParticipant(p.Teams, Person("Placed"));
    ASSERT_TRUE(Refresh(p).ok());
    ASSERT_EQ(p.Setup.Available.Count(), 3);
    EXPECT_EQ(p.Setup.Available.Item(0).RecordNumber, 1);
    EXPECT_EQ(p.Pool.ProfileTable.size(), 3u);
    // The caption counts the checked items, and none are checked right after a refresh.
    EXPECT_EQ(p.Setup.Controls.IncludeCaption, "Available (0 Selected)");
    EXPECT_FALSE(p.Setup.Controls.Calculate || p.Setup.Controls.Place ||
                 p.Setup.Controls.TeamOutput || p.Setup.Controls.Simulator ||
                 p.Setup.Controls.TeamForSelected);
    EXPECT_TRUE(p.Setup.Controls.SelectAll && p.Setup.Controls.ClearAll &&
                p.Setup.Controls.SelectAllIsDefault);
    ASSERT_EQ(p.Teams.ParticipantList.size(), 1u);
    EXPECT_FALSE(p.Teams.ParticipantList[0].Occupied());
}

TEST_F(SelectionTest, RefreshOnAMissingPoolForgetsThePreviousOne) {
    OpenPool(3);
    // A path to a file that does not exist still lets Refresh succeed. The list empties, the
    // profile table becomes one default record, and the results show "NONE".
    p.Pool.PoolPath = Path("Missing.qcp");
    ASSERT_TRUE(Refresh(p).ok());
    EXPECT_EQ(p.Setup.Available.Count(), 0);
    EXPECT_EQ(p.Pool.ProfileTable, ProfileTable(1));
    EXPECT_FALSE(p.Setup.Controls.SelectAll || p.Setup.Controls.ClearAll);
    EXPECT_EQ(p.Setup.Controls.Results, "NONE");
}

TEST_F(SelectionTest, RefreshThatCannotReadThePoolNamesItAndChangesNothing) {
    OpenPool(2);
    // A folder path makes reading the pool fail, which exercises the error path.
    p.Pool.PoolPath = dir_.string(); // a folder cannot be read as a pool
    const Status status = Refresh(p);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().file, dir_.string());
    EXPECT_FALSE(status.error().reason.empty());
    // On failure the list keeps the two items from the earlier refresh, so a failed read leaves
    // the session as it was.
    EXPECT_EQ(p.Setup.Available.Count(), 2);
}

TEST_F(SelectionTest, CheckingUpdatesCaptionAndCommands) {
    OpenPool(2);
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 1, true).ok());
    EXPECT_EQ(p.Setup.Controls.IncludeCaption, "Available (1 Selected)");
    EXPECT_TRUE(p.Setup.Controls.Calculate && p.Setup.Controls.Place &&
                p.Setup.Controls.TeamForSelected);
    // Outside the everyone objective the shape never moves.
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 0, true).ok());
    // The default objective is not Everyone, so checking two people leaves the team size at 1.
    EXPECT_EQ(p.Teams.TeamSize, 1);
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 1, false).ok());
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 0, false).ok());
    EXPECT_FALSE(p.Setup.Controls.Calculate || p.Setup.Controls.Place ||
                 p.Setup.Controls.TeamForSelected);
}

// Checking a fifth person into two teams of two makes them teams of three, and unchecking
// him makes them two again; likewise for employees per team, with the amount of teams.
TEST_F(SelectionTest, CheckGrowsAndUncheckShrinksTheShapeOneStep) {
    struct Case {
        bool byAmount;
        int fromTeams, fromSize, grownTeams, grownSize;
    } cases[] = {{true, 2, 2, 2, 3}, {false, 2, 2, 3, 2}};
    for (const Case& c : cases) {
        // OpenPool rewrites and reloads the pool on each pass, so the second case starts with
        // every item unchecked.
        OpenPool(5);
        p.Setup.Objective = Everyone(c.byAmount, 2);
        Shape(c.fromTeams, c.fromSize);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, i, true).ok());
        // Multiplying the count by 10 and adding the size compares the pair in one assertion; this
        // only works while both values stay below 10.
        EXPECT_EQ(p.Teams.TeamCount * 10 + p.Teams.TeamSize, c.fromTeams * 10 + c.fromSize);
        ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 4, true).ok());
        EXPECT_EQ(p.Teams.TeamCount, c.grownTeams);
        EXPECT_EQ(p.Teams.TeamSize, c.grownSize);
        // The grid itself is resized to the grown shape, not only the count and size fields.
        EXPECT_EQ(p.Teams.TeamGrid.Teams() * 10 + p.Teams.TeamGrid.Slots(),
                  c.grownTeams * 10 + c.grownSize);
        ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 4, false).ok());
        EXPECT_EQ(p.Teams.TeamCount * 10 + p.Teams.TeamSize, c.fromTeams * 10 + c.fromSize);
    }
}

// Worked trace with 2 teams of 3 and one person placed. Checking one person needs 2 places, yet
// the size only drops one step, to 2. Checking a second needs 3. Unchecking the first needs 2, so
// the size falls to 1. Unchecking the last needs 1, but the size never goes below 1.
TEST_F(SelectionTest, UncheckingNeverShrinksBelowOneNorBelowWhatIsNeeded) {
    OpenPool(4);
    p.Setup.Objective = Everyone(true, 2);
    Shape(2, 3);
    p.Teams.TeamGrid.At(0, 0) = Person("Placed");
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 0, true).ok()); // need 2: two teams of one would do
    EXPECT_EQ(p.Teams.TeamSize, 2);
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 1, true).ok());  // need 3
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 0, false).ok()); // need 2
    EXPECT_EQ(p.Teams.TeamSize, 1);
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 1, false).ok()); // need 1
    EXPECT_EQ(p.Teams.TeamSize, 1);
    // Two teams, so each has a "Team n" heading. The placed person fills team 1, and team 2's
    // single slot shows NONE.
    EXPECT_EQ(p.Setup.Controls.Results, "Team 1\r\n\r\n\tPlaced\r\n\r\n\r\nTeam 2\r\n\r\n\tNONE");
}

TEST_F(SelectionTest, CheckPastTheGridLimitIsRefusedAndTheItemStaysUnchecked) {
    OpenPool(2);
    p.Setup.Objective = Everyone(false, 32);
    // 1023 teams of 32 give 32736 places, which is 31 below the 32767 that the refusal message
    // names.
    Shape(1023, 32); // 32736 places, 31 short of the limit
    for (int t = 0; t < 1023; ++t)
        for (int s = 0; s < 32; ++s)
            if (t * 32 + s < 32735)
                p.Teams.TeamGrid.At(t, s).InUse = True16;
    const std::pair<int, int> before{p.Teams.TeamCount, p.Teams.TeamSize};
    // One checked person plus 32735 in use needs 32736 places, which fits without growing. A
    // second check needs 32737, and at 32 per team that means 1024 teams, or 32768 places, so it
    // is refused.
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 0, true).ok()); // need 32736 fits
    const Status refused = ItemCheck(p.Teams, p.Setup, 1, true);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(Message(refused).find("32767"), std::string::npos);
    EXPECT_FALSE(p.Setup.Available.Item(1).Checked);
    EXPECT_EQ(p.Setup.Available.CheckedCount(), 1);
    EXPECT_EQ((std::pair<int, int>{p.Teams.TeamCount, p.Teams.TeamSize}), before);
    EXPECT_EQ(p.Teams.TeamGrid.Teams(), 1023);

    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 0, false).ok());
    // After item 0 is unchecked, Select All checks it again, is refused at item 1 and reports the
    // same message once. Item 0 stays checked and item 1 stays unchecked.
    EXPECT_EQ(Message(SelectAll(p.Teams, p.Setup)), Message(refused)); // told once, first item kept
    EXPECT_TRUE(p.Setup.Available.Item(0).Checked);
    EXPECT_FALSE(p.Setup.Available.Item(1).Checked);
    EXPECT_EQ(p.Setup.Controls.IncludeCaption, "Available (1 Selected)");
}

TEST_F(SelectionTest, PlaceIntoAFullTeamStopsAtTheFirstWhoDoesNotFit) {
    OpenPool(4);
    // One team of two and three people checked: only two can be placed.
    Shape(1, 2);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, i, true).ok());
    // A01 and A02 fill the team in list order. A03 is refused, stays in the list and stays
    // checked; A04 was never checked.
    EXPECT_EQ(Message(Place(p.Pool, p.Teams, p.Setup)), "Your desired team is full.");
    EXPECT_EQ(PersonLabel(p.Teams.TeamGrid.At(0, 0)), "A01");
    EXPECT_EQ(PersonLabel(p.Teams.TeamGrid.At(0, 1)), "A02");
    ASSERT_EQ(p.Setup.Available.Count(), 2);
    EXPECT_EQ(p.Setup.Available.Item(0).Text, "A03");
    EXPECT_TRUE(p.Setup.Available.Item(0).Checked);
    EXPECT_EQ(p.Setup.Controls.IncludeCaption, "Available (1 Selected)");
    EXPECT_TRUE(p.Setup.Controls.Place && p.Setup.Controls.Calculate);
    // A single team of several slots is listed with no heading and no tabs, one person per line.
    EXPECT_EQ(p.Setup.Controls.Results, "A01\r\nA02");
}

TEST_F(SelectionTest, PlaceIntoATeamTheShapeNoLongerHasIsRefusedAsFull) {
    OpenPool(1);
    FillTeamCombo(p.Teams, p.Setup);
    // The choice count is forced to 2 while the shape still has one team, so choosing team index 1
    // points at a team that does not exist.
    p.Setup.Controls.TeamChoices = 2;
    ChooseTeam(p.Setup, 1);
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 0, true).ok());
    EXPECT_EQ(Message(Place(p.Pool, p.Teams, p.Setup)), "Your desired team is full.");
    EXPECT_EQ(p.Setup.Available.Count(), 1);
}

TEST_F(SelectionTest, TwoPlaceActionsKeepPlacementOrder) {
    OpenPool(6);
    Shape(2, 3);
    FillTeamCombo(p.Teams, p.Setup);
    EXPECT_EQ(p.Setup.Controls.TeamChoices, 2);
    ChooseTeam(p.Setup, 1);
    // Items 3 and 1 are checked but placed in list order, A02 then A04. Once they leave the list,
    // indices 0 and 2 are A01 and A05.
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 3, true).ok());
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 1, true).ok());
    ASSERT_TRUE(Place(p.Pool, p.Teams, p.Setup).ok());
    ChooseTeam(p.Setup, 0);
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 0, true).ok());
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 2, true).ok());
    ASSERT_TRUE(Place(p.Pool, p.Teams, p.Setup).ok());
    std::vector<std::string> order;
    for (const ProfileRecord& r : p.Teams.ParticipantList)
        order.push_back(PersonLabel(r));
    // The participant list keeps placement order, so team 2's members come before team 1's.
    EXPECT_EQ(order, (std::vector<std::string>{"A02", "A04", "A01", "A05"}));
    EXPECT_EQ(p.Setup.Available.Count(), 2);
    // With nothing checked, Place and Calculate are off. Simulator is on because people are
    // placed.
    EXPECT_FALSE(p.Setup.Controls.Place || p.Setup.Controls.Calculate);
    EXPECT_TRUE(p.Setup.Controls.Simulator);
}

TEST_F(SelectionTest, ResetReturnsEveryoneUnchecked) {
    OpenPool(3);
    Shape(1, 3);
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 0, true).ok());
    ASSERT_TRUE(Place(p.Pool, p.Teams, p.Setup).ok());
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 0, true).ok());
    // Reset follows a placement and a new check; afterwards all three people are back in the list
    // with no check.
    ASSERT_TRUE(Reset(p).ok());
    EXPECT_EQ(p.Setup.Available.Count(), 3);
    EXPECT_EQ(p.Setup.Available.CheckedCount(), 0);
    // One team of three with nobody placed lists NONE once per slot.
    EXPECT_EQ(p.Setup.Controls.Results, "NONE\r\nNONE\r\nNONE");
    EXPECT_EQ(p.Teams.ParticipantList, std::vector<ProfileRecord>(1));
    EXPECT_FALSE(p.Setup.Controls.Simulator);
}

// Layout rules: a single team lists one line per slot. Several teams each get "Team n", a blank
// line and tab-indented members, with two blank lines between teams. Simulator is on only when
// someone is placed.
TEST_F(SelectionTest, ResultsTextExactly) {
    struct Case {
        int teams, size;
        std::vector<std::pair<int, int>> placed;
        const char* text;
    } cases[] = {
        {1, 3, {}, "NONE\r\nNONE\r\nNONE"},
        {1, 1, {{0, 0}}, "Smith, John (Clerk)"},
        {2,
         2,
         {{0, 0}},
         "Team 1\r\n\r\n\tSmith, John (Clerk)\r\n\tNONE\r\n\r\n\r\nTeam 2\r\n\r\n\tNONE\r\n\tNONE"},
        {3,
         1,
         {{2, 0}},
         "Team 1\r\n\r\n\tNONE\r\n\r\n\r\nTeam 2\r\n\r\n\tNONE\r\n\r\n\r\nTeam 3\r\n\r\n\tSmith, "
         "John (Clerk)"},
    };
    for (const Case& c : cases) {
        // Shape rebuilds the grid for each case, so placements from earlier cases do not carry
        // over.
        Shape(c.teams, c.size);
        for (auto [t, s] : c.placed)
            p.Teams.TeamGrid.At(t, s) = Person("Smith", "John", "Clerk");
        ResultsText(p.Teams, p.Setup);
        EXPECT_EQ(p.Setup.Controls.Results, c.text);
        EXPECT_EQ(p.Setup.Controls.Simulator, !c.placed.empty());
    }
}

// One Select All or Clear All scenario. Placements are written straight into the grid, and uncheck
// starts with every item checked so that Clear All can be exercised.
struct BatchCase {
    const char* name;
    bool everyone;
    bool byAmount;
    int teams, size;
    std::vector<std::pair<int, int>> placed; // set straight into the grid
    bool uncheck;                            // start all checked and clear them
};

// Gives each parameter its name in gtest's failure output.
void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.name;
}

class SelectAllTest : public SelectionTest, public ::testing::WithParamInterface<BatchCase> {};

// Select All and Clear All leave exactly the state that checking or unchecking the items
// one by one leaves, including people dropped by a shrinking shape on the way.
TEST_P(SelectAllTest, EqualsCheckingOneByOne) {
    const BatchCase& c = GetParam();
    OpenPool(7);
    // The second session reads the same pool file, so both sessions start from identical records.
    Primary q;
    q.Pool.PoolPath = p.Pool.PoolPath;
    for (Primary* x : {&p, &q}) {
        ASSERT_TRUE(Refresh(*x).ok());
        if (c.everyone)
            x->Setup.Objective = Everyone(c.byAmount, 3);
        x->Teams.TeamCount = static_cast<std::int16_t>(c.teams);
        x->Teams.TeamSize = static_cast<std::int16_t>(c.size);
        ASSERT_TRUE(ClearTeamGrid(x->Teams).ok());
        for (auto [t, s] : c.placed)
            x->Teams.TeamGrid.At(t, s) = Person("Placed" + std::to_string(t) + std::to_string(s));
        if (c.uncheck) {
            for (int i = 0; i < x->Setup.Available.Count(); ++i)
                ASSERT_TRUE(ItemCheck(x->Teams, x->Setup, i, true).ok());
        }
    }
    // ClearAll returns no status, unlike SelectAll, whose refusal must be checked.
    if (c.uncheck)
        ClearAll(p.Teams, p.Setup);
    else
        ASSERT_TRUE(SelectAll(p.Teams, p.Setup).ok());
    for (int i = 0; i < q.Setup.Available.Count(); ++i)
        ASSERT_TRUE(ItemCheck(q.Teams, q.Setup, i, !c.uncheck).ok());
    // These two commands are forced off on q to match what ClearAll leaves; all other controls
    // must match exactly as the single unchecks left them.
    if (c.uncheck)
        q.Setup.Controls.TeamForSelected = q.Setup.Controls.Place = false;

    EXPECT_EQ(p.Teams.TeamCount, q.Teams.TeamCount);
    EXPECT_EQ(p.Teams.TeamSize, q.Teams.TeamSize);
    ASSERT_EQ(p.Teams.TeamGrid.Teams(), q.Teams.TeamGrid.Teams());
    ASSERT_EQ(p.Teams.TeamGrid.Slots(), q.Teams.TeamGrid.Slots());
    for (int t = 0; t < p.Teams.TeamGrid.Teams(); ++t)
        for (int s = 0; s < p.Teams.TeamGrid.Slots(); ++s)
            EXPECT_EQ(p.Teams.TeamGrid.At(t, s), q.Teams.TeamGrid.At(t, s)) << t << "," << s;
    EXPECT_EQ(p.Setup.Controls, q.Setup.Controls);
    EXPECT_EQ(p.Setup.Available.CheckedCount(), q.Setup.Available.CheckedCount());
}

// Seven people are checked into shapes that grow, shrink, or shrink and grow back. The cases with
// placements check whether people pushed out of the grid stay out once the shape grows again.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SelectAllTest,
    ::testing::Values(BatchCase{"NotEveryone", false, true, 1, 1, {}, false},
                      BatchCase{"ByAmountGrows", true, true, 3, 1, {}, false},
                      BatchCase{"ByPeopleShrinksThenGrows", true, false, 5, 3, {}, false},
                      BatchCase{"ShrinkDropsPlaced", true, true, 3, 5, {{0, 3}, {0, 4}}, false},
                      BatchCase{"DroppedStayOutWhenItGrowsBack", true, true, 3, 5, {{0, 2}}, false},
                      BatchCase{"ByPeopleDropsTeams", true, false, 4, 3, {{3, 0}, {1, 1}}, false},
                      BatchCase{"ClearAllShrinks", true, true, 3, 1, {{2, 0}}, true},
                      BatchCase{"ClearAllByPeople", true, false, 1, 3, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qc
