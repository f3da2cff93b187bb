/*
 * Tests the objective dialog's rules by building an ObjectiveForm the way a user would, through
 * the Choose calls, PressKey and SetNumberText, then checking what ObjectiveOf, ShapeFor,
 * DescriptionFor, the enabling rules, the structure timer and CheckObjective make of it. Most
 * checks are parameterized suites fed by case tables, each case named by its name field so that
 * listings and failures say which case ran. The ObjectivePool fixture writes a ten-person pool
 * into a temporary folder and reads it with Refresh before each test. Against that pool,
 * AcceptObjective is shown to shape the teams from the checked people, uncheck everyone and empty
 * the teams, or to refuse and leave the objective as it was.
 */
#include "setup/ObjectiveRules.h"

#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "setup/Selection.h"
#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace qc {
namespace {

using FormSetup = std::function<void(ObjectiveForm&)>;

// Typing into a box the way a user does, key by key.
void Type(ObjectiveForm& f, NumberBox box, const std::string& keys) {
    // Each character goes through PressKey, so digit filtering and the three-digit limit apply
    // here too. PressKey's result, whether the text changed, is dropped.
    for (char key : keys)
        PressKey(f, box, key);
}

// Multiple with the Everyone kind: the number goes into the box at index 0 of the chosen pair. The
// index-1 boxes belong to the Some kind, as the Strategic helper and the enabling cases show.
ObjectiveForm Everyone(bool byAmount, const std::string& number) {
    ObjectiveForm f;
    ChooseMultiple(f);
    if (byAmount) {
        ChooseAmountTeams(f);
        Type(f, NumberBox::AmountTeams0, number);
    } else {
        ChoosePeoplePerTeam(f);
        Type(f, NumberBox::PeoplePerTeam0, number);
    }
    return f;
}

// Multiple with the Some kind: both numbers are typed into the index-1 boxes, so Strategic("4",
// "6") describes the best 4 teams of 6.
ObjectiveForm Strategic(const std::string& teams, const std::string& size) {
    ObjectiveForm f;
    ChooseMultiple(f);
    ChooseSome(f);
    Type(f, NumberBox::AmountTeams1, teams);
    Type(f, NumberBox::PeoplePerTeam1, size);
    return f;
}

// Single team: only the OneTeamOf box is typed into; a default ObjectiveForm is instead the
// best-employee objective.
ObjectiveForm SingleTeam(const std::string& size) {
    ObjectiveForm f;
    ChooseSingle(f);
    Type(f, NumberBox::OneTeamOf, size);
    return f;
}

// ---- The team shape rule and the description --------------------------------------------

// Each case prints as its name, so that listings and failures say which case it is rather
// than dumping its bytes.
template <class Case>
requires requires(const Case& c) {
    c.name;
}
// The constraint lets this template serve every case struct here that has a name member; gtest
// finds it by argument lookup because it sits in the same namespace as the case types.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

struct ShapeCase {
    const char* name;
    ObjectiveForm form;
    // The number of people handed to ShapeFor; some kinds ignore it, as the BestTeam and Strategic
    // cases show.
    int n;
    int teamCount;
    int teamSize;
    const char* description;
};

class ShapeRule : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeRule, GivesCountSizeAndDescription) {
    const ShapeCase& c = GetParam();
    const Objective o = ObjectiveOf(c.form);
    const TeamShape shape = ShapeFor(o, c.n);
    EXPECT_EQ(shape.TeamCount, c.teamCount);
    EXPECT_EQ(shape.TeamSize, c.teamSize);
    EXPECT_EQ(DescriptionFor(o, shape), c.description);
}

// Traced from the expected numbers: 10 people in 3 teams gives teams of 4 and 9 gives 3, which
// fits rounding up; 11 by five gives 3 teams. One person in 3 teams still gives size 1. The best
// team of 6 ignores n = 7, and Strategic keeps its 4 x 6 whatever n is.
INSTANTIATE_TEST_SUITE_P(
    Objectives, ShapeRule,
    ::testing::Values(
        ShapeCase{"BestEmployee", ObjectiveForm{}, 7, 1, 1,
                  "To determine the best employee possible, based on my custom requirements"},
        ShapeCase{"BestTeam", SingleTeam("6"), 7, 1, 6,
                  "To determine the best team of 6 possible, based on my custom requirements"},
        ShapeCase{"NobodyCheckedThreeTeams", Everyone(true, "3"), 1, 3, 1,
                  "To determine the best 3 teams possible, based on my custom requirements"},
        ShapeCase{"TenIntoThreeTeams", Everyone(true, "3"), 10, 3, 4,
                  "To determine the best 3 teams possible, based on my custom requirements"},
        ShapeCase{"NineIntoThreeTeams", Everyone(true, "3"), 9, 3, 3,
                  "To determine the best 3 teams possible, based on my custom requirements"},
        ShapeCase{"TenByFive", Everyone(false, "5"), 10, 2, 5,
                  "To determine the best teams of 5 possible, based on my custom requirements"},
        ShapeCase{"ElevenByFive", Everyone(false, "5"), 11, 3, 5,
                  "To determine the best teams of 5 possible, based on my custom requirements"},
        ShapeCase{"Strategic", Strategic("4", "6"), 50, 4, 6,
                  "To determine the best 4 teams of 6 possible, based on my custom requirements"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The option rules -----------------------------------------------------------------------

struct EnablingCase {
    const char* name;
    FormSetup choose;
    ObjectiveControls expected; // cboPosition is the timer's, not compared here
};

// Starts from a default ObjectiveControls and sets each listed bool member to true through its
// pointer to member. cboPosition is cleared so it matches the cleared copy in the test below.
ObjectiveControls Enabled(std::initializer_list<bool ObjectiveControls::*> on) {
    ObjectiveControls e;
    e.cboPosition = {};
    for (auto member : on)
        e.*member = true;
    return e;
}

using C = ObjectiveControls;

class OptionRules : public ::testing::TestWithParam<EnablingCase> {};

TEST_P(OptionRules, EnableWhatTheChosenObjectiveUses) {
    ObjectiveForm f;
    // Every box holds a value before the choices run, so the test can show that a choice disables
    // the other kinds' controls without wiping their text.
    f.txtOneTeamOf = "4";
    f.txtAmountTeamsDesired = {"2", "3"};
    f.txtPeoplePerTeam = {"5", "6"};
    GetParam().choose(f);
    ObjectiveControls got = f.enabled;
    // cboPosition is driven by the structure timer, not by these choices, so both sides clear it
    // before comparing.
    got.cboPosition = {};
    EXPECT_EQ(got, GetParam().expected);
    EXPECT_TRUE(f.modified);
    // Values under the other kinds are kept; their controls are only disabled.
    EXPECT_EQ(f.txtOneTeamOf, "4");
    EXPECT_EQ(f.txtAmountTeamsDesired, (std::array<std::string, 2>{"2", "3"}));
    EXPECT_EQ(f.txtPeoplePerTeam, (std::array<std::string, 2>{"5", "6"}));
}

// The sequences show that the dialog remembers sub-choices. Going back to Everyone after Some
// restores the people-per-team choice made before. Multiple after OnePerson restores Some.
// OnePerson leaves no option enabled, and Single enables only the one-team box.
INSTANTIATE_TEST_SUITE_P(
    Choices, OptionRules,
    ::testing::Values(EnablingCase{"Multiple", [](auto& f) { ChooseMultiple(f); },
                                   Enabled({&C::optEveryone, &C::optSome, &C::optAmountTeamsDesired,
                                            &C::txtAmountTeamsDesired0, &C::optPeoplePerTeam})},
                      EnablingCase{"PeoplePerTeam",
                                   [](auto& f) {
                                       ChooseMultiple(f);
                                       ChoosePeoplePerTeam(f);
                                   },
                                   Enabled({&C::optEveryone, &C::optSome, &C::optAmountTeamsDesired,
                                            &C::optPeoplePerTeam, &C::txtPeoplePerTeam0})},
                      EnablingCase{"Some",
                                   [](auto& f) {
                                       ChooseMultiple(f);
                                       ChooseSome(f);
                                   },
                                   Enabled({&C::optEveryone, &C::optSome, &C::lblAmountTeamsDesired,
                                            &C::txtAmountTeamsDesired1, &C::lblPeoplePerTeam,
                                            &C::txtPeoplePerTeam1})},
                      EnablingCase{"SomeThenEveryoneKeepsPeoplePerTeam",
                                   [](auto& f) {
                                       ChooseMultiple(f);
                                       ChoosePeoplePerTeam(f);
                                       ChooseSome(f);
                                       ChooseEveryone(f);
                                   },
                                   Enabled({&C::optEveryone, &C::optSome, &C::optAmountTeamsDesired,
                                            &C::optPeoplePerTeam, &C::txtPeoplePerTeam0})},
                      EnablingCase{"Single",
                                   [](auto& f) {
                                       ChooseMultiple(f);
                                       ChooseSome(f);
                                       ChooseSingle(f);
                                   },
                                   Enabled({&C::txtOneTeamOf})},
                      EnablingCase{"OnePersonDisablesEverything",
                                   [](auto& f) {
                                       ChooseSingle(f);
                                       ChooseMultiple(f);
                                       ChooseOnePerson(f);
                                   },
                                   Enabled({})},
                      EnablingCase{"MultipleAgainRestoresSome",
                                   [](auto& f) {
                                       ChooseMultiple(f);
                                       ChooseSome(f);
                                       ChooseOnePerson(f);
                                       ChooseMultiple(f);
                                   },
                                   Enabled({&C::optEveryone, &C::optSome, &C::lblAmountTeamsDesired,
                                            &C::txtAmountTeamsDesired1, &C::lblPeoplePerTeam,
                                            &C::txtPeoplePerTeam1})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionRules, ChoosingAPositionOnlySetsModified) {
    ObjectiveForm f;
    const ObjectiveControls before = f.enabled;
    // Index 3 of the position lists takes the value while the enabled flags stay as they were.
    ChoosePosition(f, 3, "Clerk");
    EXPECT_EQ(f.cboPosition[3], "Clerk");
    EXPECT_EQ(f.enabled, before);
    EXPECT_TRUE(f.modified);
}

// ---- Number boxes ----------------------------------------------------------------------------

struct KeyCase {
    const char* name;
    const char* before;
    char key;
    const char* after;
    bool changed;
};

class NumberBoxKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NumberBoxKeys, TakeDigitsAndBackspaceUpToThree) {
    const KeyCase& c = GetParam();
    ObjectiveForm f;
    f.txtPeoplePerTeam[1] = c.before;
    EXPECT_EQ(PressKey(f, NumberBox::PeoplePerTeam1, c.key), c.changed);
    EXPECT_EQ(f.txtPeoplePerTeam[1], c.after);
    // The expectations below show that a key that changes nothing still marks the form as edited.
    EXPECT_TRUE(f.modified) << "every key press counts as an edit";
}

// A digit is appended while the text is shorter than three characters, so "12" plus '0' gives
// "120". A fourth digit, a letter, a space or a minus is refused. Backspace drops the last
// character and reports no change on an empty box.
INSTANTIATE_TEST_SUITE_P(Keys, NumberBoxKeys,
                         ::testing::Values(KeyCase{"DigitIntoEmpty", "", '7', "7", true},
                                           KeyCase{"ThirdDigit", "12", '0', "120", true},
                                           KeyCase{"FourthDigit", "123", '4', "123", false},
                                           KeyCase{"Letter", "12", 'a', "12", false},
                                           KeyCase{"Space", "12", ' ', "12", false},
                                           KeyCase{"Minus", "12", '-', "12", false},
                                           KeyCase{"Backspace", "12", '\b', "1", true},
                                           KeyCase{"BackspaceOnEmpty", "", '\b', "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NumberBoxKeys, AnEditInPlaceKeepsThreeDigitsOnly) {
    ObjectiveForm f;
    // The pasted text loses its non-digits first, leaving "12345", then keeps only its first three
    // digits, "123".
    SetNumberText(f, NumberBox::OneTeamOf, "1a2-345");
    EXPECT_EQ(f.txtOneTeamOf, "123");
    EXPECT_TRUE(f.modified);
}

// ---- The structure timer ---------------------------------------------------------------------

struct TimerCase {
    const char* name;
    ObjectiveForm form;
    int k;
    // So TakesNoStructure can be checked per case alongside the count of lists.
    bool none = false; // the kind takes no structure at all, whatever its numbers
};

class StructureTimer : public ::testing::TestWithParam<TimerCase> {};

TEST_P(StructureTimer, EnablesTheFirstKLists) {
    ObjectiveForm f = GetParam().form;
    // Every list holds a choice, so the check on list 11 shows that disabling a list keeps what it
    // held.
    f.cboPosition.fill("Clerk");
    EXPECT_EQ(StructureListsToEnable(f), GetParam().k);
    ApplyStructureTimer(f);
    for (int i = 0; i < StructureListCount; ++i)
        EXPECT_EQ(f.enabled.cboPosition[i], i < GetParam().k) << "list " << i;
    // Index 11 is used here, so StructureListCount is at least 12 for this test.
    EXPECT_EQ(f.cboPosition[11], "Clerk") << "a disabled list keeps its choice";
    EXPECT_EQ(TakesNoStructure(ObjectiveOf(f)), GetParam().none);
}

// Traced from the cases: the count is the team size capped at 12. A team of 20 and teams of 15
// both give 12, and the best employee gives 1. Strategic 9 x 3 gives 3, the size and not the team
// count. An empty single-team box gives 0. Everyone by amount takes no structure even with a
// number typed.
INSTANTIATE_TEST_SUITE_P(
    Objectives, StructureTimer,
    ::testing::Values(TimerCase{"BestEmployee", ObjectiveForm{}, 1},
                      TimerCase{"BestTeamOf20", SingleTeam("20"), 12},
                      TimerCase{"BestTeamOf2", SingleTeam("2"), 2},
                      TimerCase{"BestTeamEmpty", SingleTeam(""), 0},
                      TimerCase{"EveryoneByAmount", Everyone(true, "5"), 0, true},
                      TimerCase{"EveryoneByAmountEmpty", Everyone(true, ""), 0, true},
                      TimerCase{"EveryoneBySize", Everyone(false, "4"), 4},
                      TimerCase{"EveryoneBySize15", Everyone(false, "15"), 12},
                      TimerCase{"Strategic", Strategic("9", "3"), 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Validation ------------------------------------------------------------------------------

struct ValidationCase {
    const char* name;
    ObjectiveForm form;
    const char* message; // empty: accepted
};

class Validation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, RefusesTheFirstMissingNumberOfTheChosenObjective) {
    Primary p;
    // A fresh Primary supplies the Setup; an accepted form maps to the empty message so both
    // outcomes compare as strings.
    const Status status = CheckObjective(p.Setup, GetParam().form);
    EXPECT_EQ(status ? std::string() : status.error().Message(), GetParam().message);
}

const char* const TeamsMissing = "Please enter the amount of teams desired.";
const char* const SizeMissing = "Please enter the amount of employees per team desired.";
const char* const SingleMissing = "Please enter the amount of employees in this team desired.";

// "000" counts as missing, like an empty box, since it reads as zero. With neither Strategic
// number given, the teams message comes first. Strategic("2", "0") fails on the size.
INSTANTIATE_TEST_SUITE_P(
    Forms, Validation,
    ::testing::Values(ValidationCase{"BestEmployee", ObjectiveForm{}, ""},
                      ValidationCase{"EveryoneNoTeams", Everyone(true, ""), TeamsMissing},
                      ValidationCase{"EveryoneZeroTeams", Everyone(true, "000"), TeamsMissing},
                      ValidationCase{"EveryoneTeamsGiven", Everyone(true, "2"), ""},
                      ValidationCase{"EveryoneNoSize", Everyone(false, ""), SizeMissing},
                      ValidationCase{"StrategicNeither", Strategic("", ""), TeamsMissing},
                      ValidationCase{"StrategicNoSize", Strategic("2", "0"), SizeMissing},
                      ValidationCase{"StrategicBoth", Strategic("2", "3"), ""},
                      ValidationCase{"SingleEmpty", SingleTeam(""), SingleMissing},
                      ValidationCase{"SingleZero", SingleTeam("0"), SingleMissing}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Loading and OK against a pool -----------------------------------------------------------

class ObjectivePool : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        p.Pool.PoolPath = Path("Pool.qcp");
        // Positions repeat every four records, with the fourth empty, so the pool holds Clerk and
        // Manager twice as often as nothing.
        const char* positions[] = {"Clerk", "Manager", "Clerk", ""};
        for (int n = 1; n <= 10; ++n)
            ASSERT_TRUE(WriteRecord(
                p.Pool.PoolPath, n,
                test::Person("Person" + std::to_string(n), "", positions[(n - 1) % 4])));
        // Reading the pool fills the Available list with all ten people, none checked.
        ASSERT_TRUE(Refresh(p));
    }

    void Check(int count) {
        // Checks the first count entries of the Available list, in list order.
        for (int i = 0; i < count; ++i)
            p.Setup.Available.SetChecked(i, true);
    }

    Primary p;
};

TEST_F(ObjectivePool, LoadingShowsTheObjectiveAndOnlyPositionsOfThisPool) {
    p.Setup.Objective.Multiple = true;
    p.Setup.Objective.OnePerson = false;
    p.Setup.Objective.AmountTeamsDesired = 3;
    p.Setup.Objective.StructureSlots[0] = "Manager";
    // A position no record in this pool holds, to show it is not offered.
    p.Setup.Objective.StructureSlots[1] = "Pilot"; // chosen in another pool
    p.Setup.Objective.StructureSlots[2] = "  ";
    p.Setup.Objective.ControlEnabled.optEveryone = true;

    const ObjectiveForm f = LoadObjectiveForm(p.Pool, p.Setup.Objective);
    // The choices are the positions this pool's records hold, with the empty one left out,
    // followed by NONE. Pilot, the whitespace-only slot and a slot never set all show as NONE.
    EXPECT_EQ(f.positionChoices, (std::vector<std::string>{"Clerk", "Manager", "NONE"}));
    EXPECT_EQ(f.cboPosition[0], "Manager");
    EXPECT_EQ(f.cboPosition[1], "NONE");
    EXPECT_EQ(f.cboPosition[2], "NONE");
    EXPECT_EQ(f.cboPosition[11], "NONE");
    EXPECT_TRUE(f.optMultiple);
    EXPECT_FALSE(f.optOnePerson);
    // The Everyone kind's team count appears in the index-0 box as text.
    EXPECT_EQ(f.txtAmountTeamsDesired[0], "3");
    EXPECT_EQ(f.enabled, p.Setup.Objective.ControlEnabled);
    EXPECT_FALSE(f.modified);
}

// The boxes' texts are read once, when OK accepts them: the objective holds the numbers,
// and the dialog opened again shows each number as the box would hold it.
TEST_F(ObjectivePool, TheBoxesAreReadOnceIntoNumbersAndShownAgain) {
    ObjectiveForm typed = LoadObjectiveForm(p.Pool, p.Setup.Objective);
    ChooseMultiple(typed);
    ChooseSome(typed);
    // The leading zeros of "007" are lost once the text becomes the number 7, and a "0" in the
    // unused Everyone box is stored as 0.
    SetNumberText(typed, NumberBox::AmountTeams1, "007");
    SetNumberText(typed, NumberBox::PeoplePerTeam1, "12");
    SetNumberText(typed, NumberBox::PeoplePerTeam0, "0");
    ASSERT_TRUE(AcceptObjective(p, typed));
    EXPECT_EQ(p.Setup.Objective.SomeAmountTeamsDesired, 7);
    EXPECT_EQ(p.Setup.Objective.SomePeoplePerTeam, 12);
    EXPECT_EQ(p.Setup.Objective.PeoplePerTeam, 0);
    EXPECT_EQ(p.Setup.Objective.OneTeamOf, 0);

    const ObjectiveForm shown = LoadObjectiveForm(p.Pool, p.Setup.Objective);
    // Zero is shown as an empty box, and 7 as "7" rather than the typed "007".
    EXPECT_EQ(shown.txtAmountTeamsDesired, (std::array<std::string, 2>{"", "7"}));
    EXPECT_EQ(shown.txtPeoplePerTeam, (std::array<std::string, 2>{"", "12"}));
    EXPECT_EQ(shown.txtOneTeamOf, "");
    EXPECT_EQ(ObjectiveOf(shown), ObjectiveOf(typed));
}

struct AcceptCase {
    const char* name;
    int checked;
    ObjectiveForm form;
    int teamCount;
    int teamSize;
    const char* description;
};

class AcceptShapes : public ObjectivePool, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(AcceptShapes, ShapeFromTheCheckedPeopleThenEveryoneUnchecked) {
    const AcceptCase& c = GetParam();
    // How many people are checked before OK decides the shape, as n does for ShapeFor.
    Check(c.checked);
    ObjectiveForm f = c.form;
    // Passed by reference, since accepting clears the form's modified flag, which is checked
    // below.
    ASSERT_TRUE(AcceptObjective(p, f));
    EXPECT_EQ(p.Teams.TeamCount, c.teamCount);
    EXPECT_EQ(p.Teams.TeamSize, c.teamSize);
    EXPECT_EQ(p.Setup.Controls.ObjectiveText, c.description);
    EXPECT_EQ(p.Setup.Controls.TeamChoices, c.teamCount);
    EXPECT_EQ(p.Setup.Available.Count(), 10);
    EXPECT_EQ(p.Setup.Available.CheckedCount(), 0);
    EXPECT_EQ(TotalPlaced(p.Teams), 0);
    EXPECT_FALSE(f.modified);
    EXPECT_EQ(ObjectiveOf(f).AmountTeamsDesired, p.Setup.Objective.AmountTeamsDesired);
}

// With nobody checked, 3 teams still get size 1. Ten checked people give 3 teams of 4, or 2 teams
// of 5.
INSTANTIATE_TEST_SUITE_P(
    Objectives, AcceptShapes,
    ::testing::Values(
        AcceptCase{"NobodyChecked", 0, Everyone(true, "3"), 3, 1,
                   "To determine the best 3 teams possible, based on my custom requirements"},
        AcceptCase{"TenIntoThreeTeams", 10, Everyone(true, "3"), 3, 4,
                   "To determine the best 3 teams possible, based on my custom requirements"},
        AcceptCase{"TenByFive", 10, Everyone(false, "5"), 2, 5,
                   "To determine the best teams of 5 possible, based on my custom requirements"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectivePool, OkEmptiesTheTeamsAndTheParticipantsEvenWhenNothingChanged) {
    Check(1);
    // One checked person is placed before OK, so the test can show that OK empties teams it did
    // not reshape.
    ASSERT_TRUE(Place(p.Pool, p.Teams, p.Setup));
    ASSERT_EQ(TotalPlaced(p.Teams), 1);
    ObjectiveForm f = LoadObjectiveForm(p.Pool, p.Setup.Objective);
    ASSERT_TRUE(AcceptObjective(p, f));
    EXPECT_EQ(TotalPlaced(p.Teams), 0);
    // The participants list is not emptied to size zero but left holding one unoccupied record.
    EXPECT_EQ(p.Teams.ParticipantList.size(), 1u);
    EXPECT_FALSE(p.Teams.ParticipantList[0].Occupied());
    EXPECT_EQ(p.Setup.Available.Count(), 10);
    EXPECT_EQ(p.Setup.Available.CheckedCount(), 0);
}

struct StructureCase {
    const char* name;
    ObjectiveForm form;
    std::vector<std::string> structure;
};

class StructureOnOk : public ObjectivePool, public ::testing::WithParamInterface<StructureCase> {};

TEST_P(StructureOnOk, TakesEnabledChosenListsInOrder) {
    ObjectiveForm f = GetParam().form;
    // Gives the lists this pool's positions, so the Clerk and Manager choices below are among
    // those offered.
    f.positionChoices = LoadObjectiveForm(p.Pool, p.Setup.Objective).positionChoices;
    ChoosePosition(f, 0, "Clerk");
    ChoosePosition(f, 1, "Clerk");
    ChoosePosition(f, 2, "Manager");
    ASSERT_TRUE(AcceptObjective(p, f));
    EXPECT_EQ(p.Setup.Objective.Structure, GetParam().structure);
    // The slots keep every list's choice whether or not its list was enabled, so the Manager
    // choice survives the shapes that leave list 2 disabled.
    EXPECT_EQ(p.Setup.Objective.StructureSlots[2], "Manager");
    EXPECT_EQ(p.Setup.Objective.StructureSlots[3], "") << "NONE is kept as the empty text";
}

// Only enabled lists count, and a list left at NONE adds nothing. The best employee takes list 0,
// a team of 2 takes lists 0 and 1, and a team of 20 takes all three chosen lists. Everyone by
// amount takes none.
INSTANTIATE_TEST_SUITE_P(
    Objectives, StructureOnOk,
    ::testing::Values(StructureCase{"BestEmployeeTakesListZero", ObjectiveForm{}, {"Clerk"}},
                      StructureCase{"SamePositionTwice", SingleTeam("2"), {"Clerk", "Clerk"}},
                      StructureCase{"ThreeLists", SingleTeam("20"), {"Clerk", "Clerk", "Manager"}},
                      StructureCase{"EveryoneByAmountHasNone", Everyone(true, "2"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectivePool, ShapeOverTheGridLimitIsRefusedAndChangesNothing) {
    const Objective before = p.Setup.Objective;
    // 999 teams of 999 makes 998001 places, far past the 32767 the error message names.
    ObjectiveForm f = Strategic("999", "999");
    const Status status = AcceptObjective(p, f);
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().Message().find("32767"), std::string::npos);
    EXPECT_EQ(p.Setup.Objective, before);
    // The shape stays at the one team of one seen after Refresh, and the form stays modified
    // because nothing was accepted.
    EXPECT_EQ(p.Teams.TeamCount, 1);
    EXPECT_EQ(p.Teams.TeamSize, 1);
    EXPECT_TRUE(f.modified);
}

TEST_F(ObjectivePool, ValidationFailureChangesNothing) {
    Check(3);
    const Objective before = p.Setup.Objective;
    ObjectiveForm f = Everyone(false, "");
    // The missing-size message stops OK before any change, so the three checked people stay
    // checked.
    EXPECT_EQ(AcceptObjective(p, f).error().Message(), SizeMissing);
    EXPECT_EQ(p.Setup.Objective, before);
    EXPECT_EQ(p.Setup.Available.CheckedCount(), 3);
}

// ---- The save prompt -------------------------------------------------------------------------

TEST(SavePrompt, AsksOnceOnlyAfterAnEdit) {
    ObjectiveForm f;
    // An untouched form asks nothing. Each call reports whether an edit happened and then clears
    // that, so a second call stays quiet.
    EXPECT_FALSE(TakeSavePrompt(f));
    PressKey(f, NumberBox::OneTeamOf, 'x');
    EXPECT_EQ(f.txtOneTeamOf, "");
    EXPECT_TRUE(TakeSavePrompt(f)) << "a discarded key still asks";
    EXPECT_FALSE(TakeSavePrompt(f));
}

TEST(SavePrompt, ARefusedSaveAsksAgain) {
    ObjectiveForm f;
    PressKey(f, NumberBox::OneTeamOf, '0');
    ASSERT_TRUE(TakeSavePrompt(f));
    // After a save is refused the typed text stays in the box, and the form again counts as
    // edited, so the prompt comes back.
    KeepRefusedEdits(f);
    EXPECT_EQ(f.txtOneTeamOf, "0");
    EXPECT_TRUE(TakeSavePrompt(f));
}

} // namespace
} // namespace qc
