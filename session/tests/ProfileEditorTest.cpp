/*
 * Tests ProfileEditor by driving its commands against a pool file in a scratch folder, then
 * checking both the form it exposes and the bytes left in the file. Each test writes a pool,
 * reloads the Primary state from it, and calls Create so the form shows the loaded pool. Questions
 * reach the test through an Ask callback: Answers records each question and gives a fixed answer,
 * while Never fails the test if it is asked anything. Parameterized suites cover spellings of the
 * position, new slots that hold nothing worth saving, and files whose size is not a whole number
 * of records.
 */
#include "editors/ProfileEditor.h"
#include "session/Flows.h"

#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "setup/Selection.h"

#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace qc {
namespace {

using test::Person;

// Answers every question the same way and remembers what was asked.
struct Answers {
    // The answer returned to every question; tests flip it between commands to decline one
    // question and accept the next.
    bool yes = true;
    std::vector<std::string> asked;
    // The returned callback captures this, so the Answers must outlive every Ask made from it; the
    // fixture member lives as long as the editor that uses it.
    Ask ask() {
        return [this](const std::string& question) {
            asked.push_back(question);
            return yes;
        };
    }
};

// For commands expected to ask nothing: ADD_FAILURE records a non-fatal failure, and answering
// false lets the command run on so later checks still report.
Ask Never() {
    return [](const std::string& question) {
        ADD_FAILURE() << "unexpected question: " << question;
        return false;
    };
}

// Members are built in declaration order, so p exists before the editor built from p.Pool,
// p.Editors and its reloader. The pool path is set in SetUp, before any test calls Create.
class ProfileEditorTest : public ::testing::Test {
protected:
    void SetUp() override { p.Pool.PoolPath = folder.Path("Pool.qcp"); }

    // Opens the editor on a pool of these records, as the program does after loading it.
    void Open(const std::vector<ProfileRecord>& records) {
        // The order matters: the file must exist before Refresh reads it into p, and Create builds
        // the form from what Refresh loaded.
        test::WritePool(p.Pool.PoolPath, records);
        ASSERT_TRUE(Refresh(p));
        ASSERT_TRUE(editor.Create());
    }

    // Numbers are 1-based, matching CurrentProfileNumber, so Stored(1) is the first record in the
    // file.
    ProfileRecord Stored(int n) { return *ReadRecord(p.Pool.PoolPath, n); }

    test::ScratchFolder folder;
    Primary p;
    ProfileEditor editor{p.Pool, p.Editors, PoolReloader(p)};
    Answers answers;
};

// An empty pool still has one slot, the new one, numbered 1 with 0 saved and filled with the
// default levels.
TEST_F(ProfileEditorTest, EmptyPoolShowsTheNewProfileSlot) {
    Open({});
    const ProfileForm& f = editor.Form();
    EXPECT_EQ(f.Caption, "Profiles - 1 (0 Saved)");
    EXPECT_EQ(f.FirstName, "");
    EXPECT_EQ(f.PositionText, "NEW");
    EXPECT_EQ(f.OwnLevels[0], "Moderate(ly)");
    EXPECT_EQ(f.CompatLevels[19], "Neutral");
    EXPECT_FALSE(f.PreviousEnabled);
    EXPECT_TRUE(f.NextEnabled);

    // On the last slot Next stays put. Delete on an unsaved slot removes nothing, and neither
    // command asks a question.
    EXPECT_TRUE(editor.Next(Never()));
    EXPECT_TRUE(editor.Delete(Never()));
    EXPECT_EQ(p.Editors.CurrentProfileNumber, 1);
    EXPECT_EQ(editor.Form().Caption, "Profiles - 1 (0 Saved)");
    EXPECT_EQ(*RecordCount(p.Pool.PoolPath), 0);
}

// Create on a path with no file creates it, with zero bytes, so that later appends have a file to
// extend.
TEST_F(ProfileEditorTest, OpeningANewPoolCreatesItsFile) {
    ASSERT_TRUE(editor.Create());
    EXPECT_TRUE(std::filesystem::exists(p.Pool.PoolPath));
    EXPECT_EQ(std::filesystem::file_size(p.Pool.PoolPath), 0u);
}

// Person's second argument is the first name, so this pool holds one record, and New moves to slot
// 2, the only new slot.
TEST_F(ProfileEditorTest, SaveOnTheNewSlotAppendsAndNextLeadsToAFreshSlot) {
    Open({Person("", "Ann")});
    ASSERT_TRUE(editor.New(Never()));
    EXPECT_EQ(editor.Form().Caption, "Profiles - 2 (1 Saved)");
    EXPECT_TRUE(editor.Form().PreviousEnabled);
    EXPECT_FALSE(editor.Form().NextEnabled);

    // The first name is trimmed, then padded to its width of 12. The picked level "Extreme(ly)"
    // stores 3, while the untouched index 4 keeps the default, stored as 2, which the form shows
    // as "Moderate(ly)".
    editor.EditFirstName("  Bob ");
    editor.PickOwnLevel(3, "Extreme(ly)");
    ASSERT_TRUE(editor.Save(Never()));
    EXPECT_EQ(editor.Form().Caption, "Profiles - 2 (2 Saved)");
    EXPECT_EQ(p.Editors.CurrentProfileNumber, 2);
    EXPECT_FALSE(p.Editors.ProfileModified);
    // The save reloads the pool, which now has two records and a fresh new slot 3 after the one
    // shown, so Next becomes enabled again.
    EXPECT_TRUE(editor.Form().NextEnabled); // the refresh of a non-empty pool
    const ProfileRecord bob = Stored(2);
    EXPECT_EQ(bob.FirstName.Stored(), "Bob         ");
    EXPECT_EQ(bob.OwnLevels[3], 3);
    EXPECT_EQ(bob.OwnLevels[4], 2);
    // Only a first name was given, so HasBothNames stays False16 even though the record is written
    // as in use.
    EXPECT_EQ(bob.InUse, True16);
    EXPECT_EQ(bob.HasBothNames, False16);
    EXPECT_EQ(p.Pool.ProfileTable.size(), 2u);

    // The fresh slot starts from the defaults again; nothing from Bob's form carries over.
    ASSERT_TRUE(editor.Next(Never()));
    EXPECT_EQ(editor.Form().Caption, "Profiles - 3 (2 Saved)");
    EXPECT_EQ(editor.Form().FirstName, "");
    EXPECT_EQ(editor.Form().PositionText, "NEW");
    EXPECT_EQ(editor.Form().OwnLevels[3], "Moderate(ly)");
    EXPECT_FALSE(editor.Form().NextEnabled);
}

// Notes alone, or a position that trims to nothing, do not make a profile. Save reports why; the
// silent SaveProfile succeeds without writing.
TEST_F(ProfileEditorTest, SaveWithoutNamesIsRefused) {
    Open({});
    editor.EditNotes("only notes");
    editor.EditPosition(" ");
    const Status saved = editor.Save(Never());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().Message(),
              "You must enter at least a first name,\r\nlast name or position.");
    EXPECT_EQ(*RecordCount(p.Pool.PoolPath), 0);
    EXPECT_TRUE(editor.SaveProfile(Never())); // OK's silent form
    EXPECT_EQ(*RecordCount(p.Pool.PoolPath), 0);
}

// typed is what goes into the position box; stored is what the record's position holds afterwards.
struct PositionCase {
    const char* name;
    const char* typed;
    const char* stored;
};

// gtest uses this to name the case in failure output instead of dumping raw bytes.
void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.name << " \"" << c.typed << "\"";
}

class PositionSpelling : public ProfileEditorTest,
                         public ::testing::WithParamInterface<PositionCase> {};

// Only "NEW", in capitals and after trimming, counts as the placeholder. It is stored empty with
// HasPosition False16, and the form then shows "NEW" again. Any other spelling is stored exactly
// as typed.
TEST_P(PositionSpelling, OnlyNewInCapitalsIsThePlaceholder) {
    Open({});
    // A name of its own, so that the placeholder cases are still worth saving.
    editor.EditLastName("Lee");
    editor.EditPosition(GetParam().typed);
    ASSERT_TRUE(editor.Save(Never()));
    const ProfileRecord r = Stored(1);
    EXPECT_EQ(r.Position.Text(), GetParam().stored);
    EXPECT_EQ(r.InUse, True16);
    // *stored tests the first character, so an empty stored string means no position.
    EXPECT_EQ(r.HasPosition, *GetParam().stored ? True16 : False16);
    EXPECT_EQ(editor.Form().PositionText, *GetParam().stored ? GetParam().stored : "NEW");
}

// The generator names each case after param.name, so every name must be unique and a valid test
// identifier.
INSTANTIATE_TEST_SUITE_P(ProfileEditor, PositionSpelling,
                         ::testing::Values(PositionCase{"Capitals", "NEW", ""},
                                           PositionCase{"CapitalsInSpaces", " NEW ", ""},
                                           PositionCase{"Lower", "new", "new"},
                                           PositionCase{"Mixed", "New", "New"},
                                           PositionCase{"OtherWord", "Clerk", "Clerk"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A new-profile slot whose position would be stored empty, with no names: nothing in it is
// worth a record, whichever way the user leaves it.
struct GhostCase {
    // Each case only sets how many records precede the slot and what, if anything, is typed as the
    // position.
    const char* name;
    int records;          // records in the pool before the editor opens
    const char* position; // nullptr leaves the form untouched
};

void PrintTo(const GhostCase& c, std::ostream* os) {
    *os << c.name;
}

class GhostProfile : public ProfileEditorTest, public ::testing::WithParamInterface<GhostCase> {
protected:
    // Opens the pool and moves to its new-profile slot, applying the case's position edit.
    void OpenNewSlot() {
        // Records are built with first names only, so the new slot is their count plus one.
        std::vector<ProfileRecord> records;
        for (int i = 0; i < GetParam().records; ++i)
            records.push_back(Person("", "P" + std::to_string(i)));
        Open(records);
        // With no records New leaves the editor on slot 1, which is already the new slot, and asks
        // nothing either way.
        ASSERT_TRUE(editor.New(Never()));
        ASSERT_EQ(editor.Form().PositionText, "NEW");
        if (GetParam().position)
            editor.EditPosition(GetParam().position);
    }
    int Count() { return *RecordCount(p.Pool.PoolPath); }
};

TEST_P(GhostProfile, SaveIsRefusedAndWritesNothing) {
    OpenNewSlot();
    const Status saved = editor.Save(Never());
    ASSERT_FALSE(saved);
    // The refusal comes back as an error with ProfileNameRequired as its message, and the record
    // count is unchanged.
    EXPECT_EQ(saved.error().Message(), ProfileNameRequired);
    EXPECT_EQ(Count(), GetParam().records);
}

TEST_P(GhostProfile, OkWritesNothing) {
    OpenNewSlot();
    EXPECT_TRUE(editor.SaveProfile(Never()));
    EXPECT_EQ(Count(), GetParam().records);
}

TEST_P(GhostProfile, CloseAndThePromptWriteNothingAndAskNothing) {
    OpenNewSlot();
    // Modified as a focus or completion would leave it, with the form otherwise untouched.
    editor.EditPosition(editor.Form().PositionText);
    EXPECT_TRUE(editor.PromptToSaveProfile(Never()));
    EXPECT_EQ(Count(), GetParam().records);
    editor.EditPosition(editor.Form().PositionText);
    EXPECT_TRUE(editor.Close(Never()));
    EXPECT_EQ(Count(), GetParam().records);
    // Close clears the modified flag even though it wrote nothing.
    EXPECT_FALSE(p.Editors.ProfileModified);
}

INSTANTIATE_TEST_SUITE_P(ProfileEditor, GhostProfile,
                         ::testing::Values(GhostCase{"UntouchedEmptyPool", 0, nullptr},
                                           GhostCase{"UntouchedAfterRecords", 2, nullptr},
                                           GhostCase{"PlaceholderInSpaces", 2, "  NEW "},
                                           GhostCase{"BlankPosition", 1, "   "}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Maximilianusx" is 13 characters, and the stored first name keeps the first 12. The notes'
// trailing spaces are dropped and LF becomes CRLF. With both names given, HasBothNames is True16.
TEST_F(ProfileEditorTest, TextsAreTrimmedAndCutToTheirWidth) {
    Open({});
    editor.EditFirstName("Maximilianusx");
    editor.EditLastName(" Li ");
    editor.EditNotes("line one\nline two  ");
    ASSERT_TRUE(editor.Save(Never()));
    const ProfileRecord r = Stored(1);
    EXPECT_EQ(r.FirstName.Stored(), "Maximilianus");
    EXPECT_EQ(r.LastName.Text(), "Li");
    EXPECT_EQ(r.Notes.Text(), "line one\r\nline two");
    EXPECT_EQ(r.HasBothNames, True16);
}

// Next moves to B, record 2. The first Delete is declined and leaves all three records; the second
// removes B, so C moves up to number 2 and is shown there.
TEST_F(ProfileEditorTest, DeletingAMiddleRecordShowsTheOneThatFollowed) {
    Open({Person("", "A"), Person("", "B"), Person("", "C")});
    ASSERT_TRUE(editor.Next(Never()));
    answers.yes = false;
    ASSERT_TRUE(editor.Delete(answers.ask()));
    EXPECT_EQ(*RecordCount(p.Pool.PoolPath), 3);

    answers.yes = true;
    ASSERT_TRUE(editor.Delete(answers.ask()));
    EXPECT_EQ(answers.asked.back(), "Are you sure you want to delete the current profile?");
    EXPECT_EQ(editor.Form().Caption, "Profiles - 2 (2 Saved)");
    EXPECT_EQ(editor.Form().FirstName, "C");
    EXPECT_EQ(Stored(1).FirstName.Text(), "A");
    EXPECT_EQ(Stored(2).FirstName.Text(), "C");
    // No file of this name is left in the pool's folder once the delete is done.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("TempQcpDB.dat")));
}

TEST_F(ProfileEditorTest, DeletingTheLastRecordLeavesTheNewSlot) {
    // OwnLevels[0] is set to 0 ("None") so that the reset to the default "Moderate(ly)" after the
    // delete can be seen.
    ProfileRecord c = Person("", "C", "Clerk");
    c.OwnLevels[0] = 0;
    Open({Person("", "A"), c});
    ASSERT_TRUE(editor.Next(Never()));
    EXPECT_EQ(editor.Form().OwnLevels[0], "None");
    // Deleting the last record leaves its number, 2, as the new slot with default levels, and the
    // count of saved records drops to 1.
    ASSERT_TRUE(editor.Delete(answers.ask()));
    EXPECT_EQ(editor.Form().Caption, "Profiles - 2 (1 Saved)");
    EXPECT_EQ(editor.Form().FirstName, "");
    EXPECT_EQ(editor.Form().PositionText, "NEW");
    EXPECT_EQ(editor.Form().OwnLevels[0], "Moderate(ly)");
}

TEST_F(ProfileEditorTest, DeletingTheOnlyRecordEmptiesTheFile) {
    Open({Person("", "A")});
    ASSERT_TRUE(editor.Delete(answers.ask()));
    // With its only record gone, the file is emptied to zero bytes rather than deleted.
    EXPECT_EQ(std::filesystem::file_size(p.Pool.PoolPath), 0u);
    EXPECT_EQ(editor.Form().Caption, "Profiles - 1 (0 Saved)");
}

TEST_F(ProfileEditorTest, LeavingAModifiedProfileAsksAndYesSaves) {
    Open({Person("", "A"), Person("", "B")});
    // Person("", "A") has an empty last name, so typing one marks the profile modified. Next then
    // asks the save prompt once, and the yes answer writes record 1 before the move.
    editor.EditLastName("Smith");
    ASSERT_TRUE(editor.Next(answers.ask()));
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0], "The current profile may have been modified.\r\n\r\n"
                                "Do you want to save any changes before proceeding?");
    EXPECT_EQ(Stored(1).LastName.Text(), "Smith");
    EXPECT_EQ(editor.Form().FirstName, "B");

    editor.EditLastName("Jones");
    // A no to Close's prompt drops the edit to B, so its stored last name stays empty, and the
    // modified flag is cleared.
    answers.yes = false;
    ASSERT_TRUE(editor.Close(answers.ask()));
    EXPECT_EQ(Stored(2).LastName.Text(), "");
    EXPECT_FALSE(p.Editors.ProfileModified);
}

// Notes, an empty position and a changed compatibility level, but no name: New and Close neither
// prompt nor write.
TEST_F(ProfileEditorTest, AProfileWithoutNamesIsNeverPromptedFor) {
    Open({});
    editor.EditNotes("lost");
    editor.EditPosition("");
    editor.PickCompatLevel(0, "Extremely Negative");
    ASSERT_TRUE(editor.New(Never()));
    ASSERT_TRUE(editor.Close(Never()));
    EXPECT_EQ(*RecordCount(p.Pool.PoolPath), 0);
}

TEST_F(ProfileEditorTest, ReservedLevelEntriesSurviveASave) {
    ProfileRecord a = Person("", "A");
    // Index 25 of the own levels and 39 of the compatibility levels are never shown on the form,
    // yet a save must keep whatever they hold.
    a.OwnLevels[25] = 7;
    a.CompatLevels[39] = -5;
    Open({a});
    editor.EditFirstName("Anna");
    ASSERT_TRUE(editor.Save(Never()));
    const ProfileRecord r = Stored(1);
    EXPECT_EQ(r.OwnLevels[25], 7);
    EXPECT_EQ(r.CompatLevels[39], -5);
}

// Whatever the reserved entries hold, saving a profile asks nothing and changes its texts
// alone: every other byte of the pool stays as it was.
TEST_F(ProfileEditorTest, SavingInAPoolOfAnyReservedLevelsKeepsThemByteForByte) {
    // The same fixture is reused for every pool: Open rewrites the file, reloads p and calls
    // Create again.
    for (const test::ReservedLevelsPool& c : test::PoolsWithReservedLevels()) {
        Open(c.records);
        const int last = static_cast<int>(c.records.size());
        // Starting at record 1, last - 1 calls to Next reach the last saved record.
        for (int n = 1; n < last; ++n)
            ASSERT_TRUE(editor.Next(Never())) << c.name;
        ASSERT_EQ(p.Editors.CurrentProfileNumber, last) << c.name;
        editor.EditNotes("Saved again");
        ASSERT_TRUE(editor.Save(Never())) << c.name;
        // Only the last record's notes may differ, so the whole table and the record count are
        // compared against the input.
        std::vector<ProfileRecord> expected = c.records;
        expected.back().Notes.Store("Saved again");
        EXPECT_EQ(*LoadProfileTable(p.Pool.PoolPath), expected) << c.name;
        EXPECT_EQ(*RecordCount(p.Pool.PoolPath), last) << c.name;
    }
}

TEST_F(ProfileEditorTest, ALevelOutsideItsScaleKeepsTheSelectorText) {
    ProfileRecord odd = Person("", "B");
    // 9 and -4 lie outside their scales. Loaded after A, whose values are 1 and -1, the selectors
    // keep A's text, and a save then writes 1 and -1 for B.
    odd.OwnLevels[0] = 9;
    odd.CompatLevels[0] = -4;
    ProfileRecord first = Person("", "A");
    first.OwnLevels[0] = 1;
    first.CompatLevels[0] = -1;
    Open({first, odd});
    ASSERT_TRUE(editor.Next(Never()));
    EXPECT_EQ(editor.Form().OwnLevels[0], "Slight(ly)");
    EXPECT_EQ(editor.Form().CompatLevels[0], "Slightly Negative");
    editor.EditFirstName("Bea");
    ASSERT_TRUE(editor.Save(Never()));
    EXPECT_EQ(Stored(2).OwnLevels[0], 1);
    EXPECT_EQ(Stored(2).CompatLevels[0], -1);
}

TEST_F(ProfileEditorTest, PreviousAndNextGuardsAndButtons) {
    // With two records the slots are 1, 2 and the new slot 3. Previous at 1 and Next at 3 do
    // nothing, and the buttons follow the ends.
    Open({Person("", "A"), Person("", "B")});
    ASSERT_TRUE(editor.Previous(Never()));
    EXPECT_EQ(p.Editors.CurrentProfileNumber, 1);
    ASSERT_TRUE(editor.Next(Never()));
    ASSERT_TRUE(editor.Next(Never()));
    EXPECT_EQ(p.Editors.CurrentProfileNumber, 3);
    EXPECT_FALSE(editor.Form().NextEnabled);
    ASSERT_TRUE(editor.Next(Never()));
    EXPECT_EQ(p.Editors.CurrentProfileNumber, 3);
    ASSERT_TRUE(editor.Previous(Never()));
    ASSERT_TRUE(editor.Previous(Never()));
    EXPECT_EQ(editor.Form().Caption, "Profiles - 1 (2 Saved)");
    EXPECT_FALSE(editor.Form().PreviousEnabled);
    EXPECT_TRUE(editor.Form().NextEnabled);
}

TEST_F(ProfileEditorTest, ThePositionListHoldsThePoolsPositionsNeverNew) {
    Open({Person("", "A"), Person("", "B", "Clerk"), Person("", "C", "Boss"),
          Person("", "D", "Clerk")});
    // Each position appears once, in the order first seen, including A's empty one; "NEW" is never
    // an item. Record 1 has no position, so the form shows "NEW".
    EXPECT_EQ(editor.Form().PositionItems, (std::vector<std::string>{"", "Clerk", "Boss"}));
    EXPECT_EQ(editor.Form().PositionText, "NEW");
    ASSERT_TRUE(editor.Next(Never()));
    EXPECT_EQ(editor.Form().PositionText, "Clerk");
}

TEST_F(ProfileEditorTest, AttributeSetDefaultsReachOnlyAnUntouchedNewSlot) {
    Open({Person("", "A")}); // its levels are all 0, "None"
    // The file is written with default 3 and label "Bold". Reloading on a saved record changes
    // only the labels, which are padded to 12, and leaves the stored levels.
    p.Pool.AttributeTable[0].OwnLevelDefault = 3;
    p.Pool.AttributeTable[0].Name.Store("Bold");
    ASSERT_TRUE(WriteAttributeFile(AttributePath(p.Pool.PoolPath), p.Pool.AttributeTable));
    ASSERT_TRUE(LoadAttributeSet(p.Pool)); // on a saved record: only the labels change
    EXPECT_EQ(editor.Form().LabelCaptions[0], "Bold        ");
    EXPECT_EQ(editor.Form().OwnLevels[0], "None");

    // Changed in memory only, so New takes 1 ("Slight(ly)") while the file still holds 3.
    p.Pool.AttributeTable[0].OwnLevelDefault = 1;
    ASSERT_TRUE(editor.New(Never()));
    EXPECT_EQ(editor.Form().OwnLevels[0], "Slight(ly)");
    editor.EditFirstName("Zed");
    // The slot is modified, so the reload keeps its levels but clears the modified flag. The next
    // reload therefore treats the slot as untouched and applies the file's 3, "Extreme(ly)".
    ASSERT_TRUE(LoadAttributeSet(p.Pool)); // modified: the levels stay, the edits go unmarked
    EXPECT_EQ(editor.Form().OwnLevels[0], "Slight(ly)");
    EXPECT_FALSE(p.Editors.ProfileModified);

    ASSERT_TRUE(LoadAttributeSet(p.Pool)); // untouched new slot: the file's defaults
    EXPECT_EQ(editor.Form().OwnLevels[0], "Extreme(ly)");
}

TEST_F(ProfileEditorTest, TooltipsFollowTheDescriptions) {
    Open({});
    // A 76-character description gives a tooltip of its first 72 characters followed by "...". The
    // first attribute's description fits and is shown whole.
    p.Pool.AttributeTable[2].Description.Store(std::string(76, 'x'));
    ASSERT_TRUE(WriteAttributeFile(AttributePath(p.Pool.PoolPath), p.Pool.AttributeTable));
    ASSERT_TRUE(LoadAttributeSet(p.Pool));
    EXPECT_EQ(editor.Form().LabelTooltips[2], std::string(72, 'x') + "...");
    EXPECT_EQ(editor.Form().LabelTooltips[0],
              "Accomplished at developing original ideas or methods for their use");
}

// The editor's own save changes the pool file: what it knows of the file must follow, or
// the next save or delete of the profile shown takes the editor's own write for another
// program's. The pool is read with a modification time long past, so that the save's write
// changes the file's stamp whatever the clock's tick.
TEST_F(ProfileEditorTest, ASaveIsFollowedByAnotherOfTheSameProfile) {
    const struct {
        const char* name;
        std::function<Status(ProfileEditor&)> act;
        // Labels read "last, first", as PersonLabel gives them, so "Ames, Second" is Ames after
        // the second save.
        std::vector<std::string> left; // who the pool holds afterwards
    } cases[] = {
        {"save again",
         [&](ProfileEditor& e) {
             e.EditFirstName("Second");
             return e.Save(Never());
         },
         {"Ames, Second", "Berg"}},
        {"delete", [&](ProfileEditor& e) { return e.Delete(answers.ask()); }, {"Berg"}},
    };
    for (const auto& c : cases) {
        test::WritePool(p.Pool.PoolPath, {Person("Ames"), Person("Berg")});
        // Both the access and modification times are set to a fixed moment long past, so the
        // editor's own write always changes the stamp it read.
        const timespec past[2] = {{978'307'200, 0}, {978'307'200, 0}}; // 2001-01-01
        ASSERT_EQ(::utimensat(AT_FDCWD, p.Pool.PoolPath.c_str(), past, 0), 0) << c.name;
        ASSERT_TRUE(Refresh(p)) << c.name;
        ASSERT_TRUE(editor.Create()) << c.name;

        editor.EditFirstName("First");
        ASSERT_TRUE(editor.Save(Never())) << c.name;
        const Status second = c.act(editor);
        // The second command must succeed: the editor must treat its own earlier write as known,
        // not as a change made by another program.
        ASSERT_TRUE(second.ok()) << c.name << ": " << second.error().Message();
        std::vector<std::string> left;
        for (const ProfileRecord& r : p.Pool.ProfileTable)
            left.push_back(PersonLabel(r));
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_EQ(test::ReadBytes(p.Pool.PoolPath).size(), c.left.size() * ProfileRecordSize)
            << c.name;
    }
    // answers persists across both cases, so one question in total means the delete asked and the
    // first saves asked nothing.
    EXPECT_EQ(answers.asked.size(), 1u); // the delete's question, and nothing else
}

TEST_F(ProfileEditorTest, AFailedSaveLeavesThePoolAndKeepsTheEdits) {
    Open({Person("", "A")});
    editor.EditFirstName("Changed");
    const std::string before = test::ReadBytes(p.Pool.PoolPath);
    // Where the file cannot be made read-only, the test is skipped, except in CI, where it must
    // run.
    if (!test::LockFile(p.Pool.PoolPath))
        QC_SKIP_OUTSIDE_CI("cannot make a file read-only here");
    const Status saved = editor.Save(Never());
    const Status deleted = editor.Delete(answers.ask());
    // Unlocked before any assertion, so an early return from a failed check never leaves the file
    // locked.
    test::UnlockFile(p.Pool.PoolPath);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().file, p.Pool.PoolPath);
    EXPECT_FALSE(saved.error().reason.empty());
    // Both messages are built from the pool path and the system's reason, and neither the file nor
    // the form changes: the edits, the modified flag and the caption all stay.
    EXPECT_EQ(saved.error().Message(),
              "Could not save the profile to " + p.Pool.PoolPath + ": " + saved.error().reason);
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().file, p.Pool.PoolPath);
    EXPECT_EQ(deleted.error().Message(), "Could not delete the profile from " + p.Pool.PoolPath +
                                             ": " + deleted.error().reason);
    EXPECT_EQ(test::ReadBytes(p.Pool.PoolPath), before);
    EXPECT_TRUE(p.Editors.ProfileModified);
    EXPECT_EQ(editor.Form().FirstName, "Changed");
    EXPECT_EQ(editor.Form().Caption, "Profiles - 1 (1 Saved)");
}

TEST_F(ProfileEditorTest, AFailedSaveInThePromptStopsTheMove) {
    Open({Person("", "A"), Person("", "B")});
    editor.EditFirstName("Changed");
    if (!test::LockFile(p.Pool.PoolPath))
        QC_SKIP_OUTSIDE_CI("cannot make a file read-only here");
    // The save prompt is answered yes and its write fails, so Next must not move: the editor stays
    // on record 1 with the edits still marked.
    const Status moved = editor.Next(answers.ask());
    test::UnlockFile(p.Pool.PoolPath);
    EXPECT_FALSE(moved);
    EXPECT_EQ(p.Editors.CurrentProfileNumber, 1);
    EXPECT_TRUE(p.Editors.ProfileModified);
}

// A file whose size is no whole number of profiles: a text file named as the pool, or a
// pool whose last record was cut short. Each case saves a profile and answers the question.
struct TornCase {
    // Each case gives the layout of the file and the answer; recordsAfter is the whole records
    // expected once the save succeeds.
    const char* name;
    int records;    // whole records before the stray bytes
    int strayBytes; // the bytes after them
    bool onNewSlot; // save a new profile, or change record 1
    bool yes;
    int recordsAfter; // -1: the file is byte-for-byte as it was
};

void PrintTo(const TornCase& c, std::ostream* os) {
    *os << c.name << ": " << c.records << " records, " << c.strayBytes << " stray bytes";
}

class TornFile : public ProfileEditorTest, public ::testing::WithParamInterface<TornCase> {};

TEST_P(TornFile, IsWrittenOnlyAfterYes) {
    const TornCase& c = GetParam();
    std::vector<ProfileRecord> people;
    for (int k = 0; k < c.records; ++k)
        people.push_back(Person("", "P" + std::to_string(k + 1)));
    test::WritePool(p.Pool.PoolPath, people);
    std::string bytes = test::ReadBytes(p.Pool.PoolPath);
    if (c.records == 0)
        bytes = "Name,Role,Team\nAnn Smith,Lead,1\nBob Jones,Dev,1\nCyd Brown,Test,2\nDee Lo,Ops\n";
    else
        bytes += std::string(static_cast<std::size_t>(c.strayBytes), 'x');
    ASSERT_EQ(bytes.size(), c.records * ProfileRecordSize + c.strayBytes);
    test::WriteBytes(p.Pool.PoolPath, bytes);
    ASSERT_TRUE(Refresh(p));
    ASSERT_TRUE(editor.Create());
    // For the text file the editor already sits on slot 1, its only slot, so New is needed only
    // when there are records.
    if (c.onNewSlot && c.records > 0) {
        ASSERT_TRUE(editor.New(Never()));
    }
    const int number = p.Editors.CurrentProfileNumber;
    editor.EditLastName("Zed");
    answers.yes = c.yes;

    const Status saved = editor.Save(answers.ask());

    ASSERT_EQ(answers.asked.size(), 1u);
    // Exactly one question is asked: the not-a-pool question when no whole record fits, the
    // torn-pool question otherwise. Both take the stray byte count.
    const std::string question = c.records == 0 ? NotAPoolQuestion(p.Pool.PoolPath, c.strayBytes)
                                                : TornPoolQuestion(p.Pool.PoolPath, c.strayBytes);
    EXPECT_EQ(answers.asked[0], question);
    // Declining fails with an empty message, because the user already knows, and leaves the file
    // byte-for-byte, with the edits kept and still marked.
    if (c.recordsAfter < 0) {
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.error().Message(), ""); // declined: nothing more to tell
        EXPECT_EQ(test::ReadBytes(p.Pool.PoolPath), bytes);
        EXPECT_TRUE(p.Editors.ProfileModified);
        EXPECT_EQ(editor.Form().LastName, "Zed");
        return;
    }
    ASSERT_TRUE(saved) << saved.error().Message();
    // After yes the stray bytes are dropped. For example, a torn pool of 2 records plus 100 bytes
    // becomes 3 records with a new profile, or stays at 2 when record 1 is changed.
    EXPECT_EQ(std::filesystem::file_size(p.Pool.PoolPath), c.recordsAfter * ProfileRecordSize);
    EXPECT_EQ(Stored(number).LastName.Text(), "Zed");
    EXPECT_EQ(*TornBytes(p.Pool.PoolPath), 0);
    EXPECT_FALSE(p.Editors.ProfileModified);
}

INSTANTIATE_TEST_SUITE_P(
    ProfileEditor, TornFile,
    ::testing::Values(TornCase{"TextFileNo", 0, 76, true, false, -1},
                      TornCase{"TextFileYes", 0, 76, true, true, 1},
                      TornCase{"TornPoolNo", 2, 100, true, false, -1},
                      TornCase{"TornPoolYes", 2, 100, true, true, 3},
                      TornCase{"TornPoolChangeFirstYes", 2, 100, false, true, 2},
                      TornCase{"TornPoolChangeFirstNo", 2, 100, false, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileEditorTest, DecliningToOverwriteStopsTheMoveAndKeepsTheEdits) {
    // The file holds 10 bytes and no whole record.
    test::WriteBytes(p.Pool.PoolPath, "not a pool");
    ASSERT_TRUE(Refresh(p));
    ASSERT_TRUE(editor.Create());
    editor.EditLastName("Zed");
    std::vector<std::string> asked;
    // Says yes to the save prompt and no to every other question, which here is the overwrite
    // question.
    const Ask yesToSaveNoToOverwrite = [&](const std::string& question) {
        asked.push_back(question);
        return question == ProfileSavePrompt;
    };
    // Close and New each ask the save prompt, then the overwrite question, and stop on the no:
    // four questions, with the file untouched and the edits kept.
    EXPECT_FALSE(editor.Close(yesToSaveNoToOverwrite));
    EXPECT_FALSE(editor.New(yesToSaveNoToOverwrite));
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[1], NotAPoolQuestion(p.Pool.PoolPath, 10));
    EXPECT_EQ(test::ReadBytes(p.Pool.PoolPath), "not a pool");
    EXPECT_TRUE(p.Editors.ProfileModified);
    EXPECT_EQ(editor.Form().LastName, "Zed");
}

// Another program changes the pool while the editor shows a record: a write by the shown
// record's number would now hit somebody else. Save and Delete write nothing, say so, and
// show the record that was shown where it is now.
TEST_F(ProfileEditorTest, AWriteAfterAnotherProgramChangedThePoolWritesNothing) {
    // Every case expects this message; the other program's pool is read again and nothing is
    // saved.
    const std::string changed = PoolReadAgainMessage(p.Pool.PoolPath, "Nothing was saved.");
    struct Case {
        const char* name;
        int shown;                          // the record the editor shows
        std::vector<ProfileRecord> byOther; // the pool as the other program leaves it
        std::function<Status(ProfileEditor&)> act;
        // In the last case the shown slot is the new one, 4; one record appended by the other
        // program pushes it to 5.
        int shownAfter; // where the shown record is now; the new slot when it is gone
    } cases[] = {
        {"delete after the shown one moved up",
         2,
         {Person("B"), Person("C")},
         [&](ProfileEditor& e) { return e.Delete(answers.ask()); },
         1},
        {"save after the shown one moved up",
         3,
         {Person("B"), Person("C")},
         [&](ProfileEditor& e) {
             e.EditFirstName("Edited");
             return e.Save(Never());
         },
         2},
        {"save after the shown one moved down",
         1,
         {Person("X"), Person("A"), Person("B")},
         [&](ProfileEditor& e) {
             e.EditFirstName("Edited");
             return e.Save(Never());
         },
         2},
        {"save on the new slot after an append",
         4,
         {Person("A"), Person("B"), Person("C"), Person("Imported")},
         [&](ProfileEditor& e) {
             e.EditLastName("Typed");
             return e.Save(Never());
         },
         5},
    };
    for (const Case& c : cases) {
        Open({Person("A"), Person("B"), Person("C")});
        for (int n = 1; n < c.shown; ++n)
            ASSERT_TRUE(editor.Next(Never())) << c.name;
        ASSERT_EQ(p.Editors.CurrentProfileNumber, c.shown) << c.name;
        const std::string shownName = editor.Form().LastName;

        // Rewrites the file behind the editor's back, as the other program would.
        test::WritePool(p.Pool.PoolPath, c.byOther);
        const std::string before = test::ReadBytes(p.Pool.PoolPath);
        const Status status = c.act(editor);

        ASSERT_FALSE(status.ok()) << c.name;
        EXPECT_EQ(status.error().Message(), changed) << c.name;
        EXPECT_EQ(test::ReadBytes(p.Pool.PoolPath), before) << c.name << ": something was written";
        EXPECT_EQ(p.Editors.CurrentProfileNumber, c.shownAfter) << c.name;
        // The form shows the same record as before at its new number, and any edit made in act is
        // dropped, so the modified flag is false.
        EXPECT_EQ(editor.Form().LastName, shownName) << c.name;
        EXPECT_FALSE(p.Editors.ProfileModified) << c.name;
        // The program read the pool again: its list shows what the other program left.
        EXPECT_EQ(p.Setup.Available.Count(), static_cast<int>(c.byOther.size())) << c.name;
        // Now that the editor knows the pool as it is, the same command goes through.
        answers.asked.clear();
        // After the reread the editor knows the pool as it is, so repeating the same command
        // succeeds; a delete is answered yes.
        EXPECT_TRUE(c.act(editor).ok()) << c.name;
    }
}

} // namespace
} // namespace qc
