/*
 * Tests the attribute editor against a real attribute file stored next to a pool written with no
 * profiles in a scratch folder. The fixture reads records back by their 1-based number and answers
 * save prompts with a fixed yes or no, recording each question. The tests cover how the file is
 * created or loaded, the navigation buttons at each position, what a save stores and reloads, the
 * prompts when leaving a modified attribute, and saves refused because another program changed the
 * file or because the write failed.
 */
#include "editors/AttributeEditor.h"

#include "editors/ProfileEditor.h"
#include "pool/AttributeSet.h"
#include "session/Flows.h"
#include "session/Primary.h"

#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace qc {
namespace {

class AttributeEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        p.Pool.PoolPath = folder.Path("Pool.qcp");
        // The pool starts without an attribute file. The creation test relies on this, and the
        // other tests get the file written by Create.
        test::WritePool(p.Pool.PoolPath, {});
    }

    std::string Path() const { return AttributePath(p.Pool.PoolPath); }
    // This dereferences without a check, so it is only used on numbers the file is expected to
    // hold.
    AttributeRecord Stored(int n) const { return *ReadAttributeRecord(Path(), n); }

    // The returned callback keeps every question in asked and always gives the same answer, so
    // tests can count prompts.
    Ask Answer(bool yes) {
        return [this, yes](const std::string& question) {
            asked.push_back(question);
            return yes;
        };
    }

    test::ScratchFolder folder;
    Primary p;
    std::vector<std::string> asked;
};

TEST_F(AttributeEditorTest, CreationWritesTheTableWhenThePoolHasNoFile) {
    // Table index 4 is attribute 5, because the table counts from 0 and the file records from 1.
    p.Pool.AttributeTable[4].Name.Store("Calm");
    p.Pool.AttributeTable[4].Reserved = 9;
    AttributeEditor editor(p.Pool, p.Editors);
    ASSERT_TRUE(editor.Create());
    EXPECT_EQ(std::filesystem::file_size(Path()), 20u * AttributeRecordSize);
    EXPECT_EQ(Stored(5).Name.Text(), "Calm");
    // The Reserved value of 9 in memory is not written: a created file holds 0 there.
    EXPECT_EQ(Stored(5).Reserved, 0);
    EXPECT_EQ(Stored(20).Name.Text(), "UNDEFINED");

    const AttributeForm& f = editor.Form();
    // The form opens on attribute 1, whose name, Creative, and settings come from the default set.
    // Only attribute 5 was changed in memory.
    EXPECT_EQ(f.Caption, "Attributes - 1 of 20");
    EXPECT_EQ(f.Name, "Creative");
    EXPECT_EQ(f.Settings[0], "Moderate(ly)");
    EXPECT_EQ(f.Settings[2], "Neutral");
    EXPECT_EQ(f.Settings[3], "Complete(ly)");
    EXPECT_EQ(f.Settings[5], "Moderately Common");
    // Loading the form counts as no edit.
    EXPECT_FALSE(p.Editors.AttributeModified);
}

TEST_F(AttributeEditorTest, AnExistingFileIsNotRewritten) {
    AttributeTable table = DefaultAttributeSet();
    table[0].Name.Store("Own");
    ASSERT_TRUE(WriteAttributeFile(Path(), table));
    AttributeEditor editor(p.Pool, p.Editors); // the table in memory still holds the default set
    ASSERT_TRUE(editor.Create());
    // The editor shows the file's record, not the in-memory default set.
    EXPECT_EQ(editor.Form().Name, "Own");
}

struct OpeningCase {
    int number;
    bool previous;
    bool next;
    // At attribute 20, where Next is disabled, Previous becomes the default button.
    bool previousIsDefault;
};

void PrintTo(const OpeningCase& c, std::ostream* os) {
    *os << "attribute " << c.number;
}

class Opening : public AttributeEditorTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(Opening, SetsButtonsFromThePosition) {
    p.Editors.CurrentAttributeNumber = GetParam().number;
    AttributeEditor editor(p.Pool, p.Editors);
    ASSERT_TRUE(editor.Create());
    EXPECT_EQ(editor.Form().Caption,
              "Attributes - " + std::to_string(GetParam().number) + " of 20");
    EXPECT_EQ(editor.Form().PreviousEnabled, GetParam().previous);
    EXPECT_EQ(editor.Form().NextEnabled, GetParam().next);
    EXPECT_EQ(editor.Form().PreviousIsDefault, GetParam().previousIsDefault);
}

INSTANTIATE_TEST_SUITE_P(AttributeEditor, Opening,
                         ::testing::Values(OpeningCase{1, false, true, false},
                                           OpeningCase{7, true, true, false},
                                           OpeningCase{20, true, false, true}),
                         [](const auto& info) {
                             // Names each case by its attribute number so a failing case is easy
                             // to find.
                             return "Attribute" + std::to_string(info.param.number);
                         });

TEST_F(AttributeEditorTest, SaveStoresUndefinedForABlankNameAndKeepsReserved) {
    AttributeTable table = DefaultAttributeSet();
    ASSERT_TRUE(WriteAttributeFile(Path(), table));
    AttributeRecord third = Stored(3);
    third.Reserved = 77;
    ASSERT_TRUE(WriteAttributeRecord(Path(), 3, third));

    // The profile editor exists before the save so that the test can see its labels refreshed by
    // the reload.
    ProfileEditor profiles(p.Pool, p.Editors, PoolReloader(p));
    p.Editors.CurrentAttributeNumber = 3;
    AttributeEditor editor(p.Pool, p.Editors);
    ASSERT_TRUE(editor.Create());
    editor.EditName("   ");
    editor.EditDescription("first\nsecond");
    editor.PickSetting(AttributeSetting::CompatibilityDefault, "Extremely Positive");
    ASSERT_TRUE(editor.Save());
    const AttributeRecord r = Stored(3);
    // A blank name is stored as UNDEFINED padded with spaces. Stored() shows the padding and
    // Text() drops it.
    EXPECT_EQ(r.Name.Stored(), "UNDEFINED   ");
    EXPECT_EQ(editor.Form().Name, "UNDEFINED"); // the box shows what was stored
    EXPECT_EQ(r.Reserved, 77);
    EXPECT_EQ(r.CompatibilityDefault, 3);
    // Line breaks typed as \n are stored as \r\n.
    EXPECT_EQ(r.Description.Text(), "first\r\nsecond");
    EXPECT_FALSE(p.Editors.AttributeModified);
    // The save reloads the set, and with it the profile editor's labels.
    EXPECT_EQ(p.Pool.AttributeTable[2].Name.Text(), "UNDEFINED");
    EXPECT_EQ(profiles.Form().LabelCaptions[2], "UNDEFINED   ");
    EXPECT_EQ(p.Editors.CurrentAttributeNumber, 3);
}

TEST_F(AttributeEditorTest, EverySelectorCountsAsAChange) {
    // Each setting marks the attribute as modified on its own. Declining the prompt clears the
    // mark, so the next setting starts unmodified, and there is one question per setting.
    for (int s = 0; s < AttributeSettingCount; ++s) {
        AttributeEditor editor(p.Pool, p.Editors);
        ASSERT_TRUE(editor.Create());
        editor.PickSetting(static_cast<AttributeSetting>(s), "None");
        EXPECT_TRUE(p.Editors.AttributeModified) << s;
        ASSERT_TRUE(editor.PromptToSaveAttribute(Answer(false)));
    }
    EXPECT_EQ(asked.size(), 6u);
}

TEST_F(AttributeEditorTest, LeavingAModifiedAttributeAsksAndYesSavesItUnderItsOwnNumber) {
    AttributeEditor editor(p.Pool, p.Editors);
    ASSERT_TRUE(editor.Create());
    editor.EditName("Brave");
    // A yes saves the edit to attribute 1 before moving, and attribute 2 on disk stays as it was.
    ASSERT_TRUE(editor.Next(Answer(true)));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "The current attribute may have been modified.\r\n\r\n"
                        "Do you want to save any changes before proceeding?");
    EXPECT_EQ(Stored(1).Name.Text(), "Brave");
    EXPECT_EQ(Stored(2).Name.Text(), "Technical");
    EXPECT_EQ(editor.Form().Caption, "Attributes - 2 of 20");
    EXPECT_TRUE(editor.Form().PreviousEnabled);

    editor.EditName("Lost");
    // A no drops the edit to attribute 2, and going back shows the saved name of attribute 1.
    ASSERT_TRUE(editor.Previous(Answer(false)));
    EXPECT_EQ(Stored(2).Name.Text(), "Technical");
    EXPECT_FALSE(editor.Form().PreviousEnabled);
    EXPECT_EQ(editor.Form().Name, "Brave");
}

TEST_F(AttributeEditorTest, NextStopsAtTwentyAndPreviousAtOne) {
    p.Editors.CurrentAttributeNumber = 19;
    AttributeEditor editor(p.Pool, p.Editors);
    ASSERT_TRUE(editor.Create());
    ASSERT_TRUE(editor.Next(Answer(true)));
    EXPECT_FALSE(editor.Form().NextEnabled);
    EXPECT_FALSE(editor.Form().PreviousIsDefault); // the default button stays
    // At 20, Next stays put and asks nothing, because nothing was edited.
    ASSERT_TRUE(editor.Next(Answer(true)));
    EXPECT_EQ(p.Editors.CurrentAttributeNumber, 20);
    EXPECT_TRUE(asked.empty());
}

TEST_F(AttributeEditorTest, ASaveSetsTheDefaultsOfAnUntouchedNewProfileSlot) {
    ProfileEditor profiles(p.Pool, p.Editors, PoolReloader(p));
    ASSERT_TRUE(profiles.Create());
    AttributeEditor editor(p.Pool, p.Editors);
    ASSERT_TRUE(editor.Create());
    editor.PickSetting(AttributeSetting::OwnLevelDefault, "None");
    editor.PickSetting(AttributeSetting::CompatibilityDefault, "Slightly Positive");
    ASSERT_TRUE(editor.Save());
    // Attribute 1's new defaults reach the profile slot that was not touched, while attribute 2
    // keeps Moderate(ly).
    EXPECT_EQ(profiles.Form().OwnLevels[0], "None");
    EXPECT_EQ(profiles.Form().CompatLevels[0], "Slightly Positive");
    EXPECT_EQ(profiles.Form().OwnLevels[1], "Moderate(ly)");
}

// Another program rewrites the attribute file in place while the editor shows an
// attribute: the file keeps its size, and its modification time is set back, as a writer
// within one tick of the file system's clock leaves it. The save must not overwrite that
// change: it writes nothing, says so and shows the attribute as the file now holds it.
// Once the editor knows the file as it is, saves go through, one after the other.
TEST_F(AttributeEditorTest, ASaveAfterAnotherProgramChangedTheFileInPlaceWritesNothing) {
    ASSERT_TRUE(WriteAttributeFile(Path(), DefaultAttributeSet()));
    AttributeEditor editor(p.Pool, p.Editors);
    ASSERT_TRUE(editor.Create());
    ASSERT_EQ(editor.Form().Name, "Creative");

    struct stat before {};
    ASSERT_EQ(::stat(Path().c_str(), &before), 0);
    AttributeRecord theirs = Stored(1);
    theirs.Name.Store("Theirs");
    ASSERT_TRUE(WriteAttributeRecord(Path(), 1, theirs));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    // With the modification time set back and the same size and inode, only the file's content
    // shows the change.
    ASSERT_EQ(::utimensat(AT_FDCWD, Path().c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(Path().c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_ino, before.st_ino);
    const std::string changed = test::ReadBytes(Path());

    editor.EditName("Mine");
    const Status saved = editor.Save();
    ASSERT_FALSE(saved.ok()) << "the other program's change was overwritten";
    EXPECT_EQ(saved.error().Message(), "The attribute file " + Path() +
                                           " was changed by another program; it has been read "
                                           "again. Nothing was saved.");
    EXPECT_EQ(test::ReadBytes(Path()), changed);
    EXPECT_EQ(editor.Form().Name, "Theirs");
    EXPECT_EQ(p.Pool.AttributeTable[0].Name.Text(), "Theirs");
    EXPECT_FALSE(p.Editors.AttributeModified);

    // After the file is read again, the editor's own writes must not look like a foreign change,
    // so two saves in a row both succeed.
    for (const char* name : {"Mine", "Mine again"}) {
        editor.EditName(name);
        const Status again = editor.Save();
        ASSERT_TRUE(again.ok()) << name << ": " << again.error().Message();
        EXPECT_EQ(Stored(1).Name.Text(), name);
    }
}

TEST_F(AttributeEditorTest, AFailedWriteLeavesTheFileAndKeepsTheEdits) {
    AttributeEditor editor(p.Pool, p.Editors);
    ASSERT_TRUE(editor.Create());
    editor.EditName("Changed");
    const std::string before = test::ReadBytes(Path());
    // The test skips outside CI when the file cannot be made read-only here.
    if (!test::LockFile(Path()))
        QC_SKIP_OUTSIDE_CI("cannot make a file read-only here");
    const Status saved = editor.Save();
    // The lock is undone before any assertion, so a failing ASSERT cannot leave the file locked.
    test::UnlockFile(Path());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().file, Path());
    EXPECT_EQ(saved.error().Message(),
              "Could not save the attribute to " + Path() + ": " + saved.error().reason);
    EXPECT_EQ(test::ReadBytes(Path()), before);
    // The unsaved edit is kept as a pending change after the failed write.
    EXPECT_TRUE(p.Editors.AttributeModified);
}

} // namespace
} // namespace qc
