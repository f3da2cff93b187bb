#include "editors/ProfileEditor.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "pool/PoolLock.h"
#include "rules/RulesFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "support/Pools.h"
#include "support/RulePrint.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qc {
namespace {

namespace fs = std::filesystem;
using test::Person;

Ask Yes() {
    return [](const std::string&) { return true; };
}

Rule T(std::vector<int> people) {
    return {RuleKind::Together, std::move(people)};
}
Rule A(std::vector<int> people) {
    return {RuleKind::Apart, std::move(people)};
}

// The profile editor's renames and deletes carried through the pool's rules file.
class RulesEdit : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        p.Pool.PoolPath = Path("Pool.qcp");
        rulesPath = RulesPath(p.Pool.PoolPath);
    }

    // Records 1 Lee, Ann; 2 Kim, Bo; 3 Sun, Li; 4 and 5 twins Wu, Po; 6 Ng, Al.
    void Open(const RuleSet& rules) {
        const std::vector<ProfileRecord> people = {Person("Lee", "Ann"), Person("Kim", "Bo"),
                                                   Person("Sun", "Li"),  Person("Wu", "Po"),
                                                   Person("Wu", "Po"),   Person("Ng", "Al")};
        test::WritePool(p.Pool.PoolPath, people);
        ASSERT_TRUE(WriteRulesFile(rulesPath, rules, PersonNames(people)));
        ASSERT_TRUE(Refresh(p));
        ASSERT_EQ(p.Rules.Rules, rules);
        ASSERT_TRUE(editor.Create());
    }

    void GoTo(int record) {
        while (p.Editors.CurrentProfileNumber < record)
            ASSERT_TRUE(editor.Next(Yes()));
    }

    // The rules file as it now reads against the pool file as it now is.
    RuleSet InFile() {
        auto table = LoadProfileTable(p.Pool.PoolPath);
        EXPECT_TRUE(table);
        auto rules = ReadRulesFile(rulesPath, PersonNames(*table));
        EXPECT_TRUE(rules) << rules.error().Message();
        return rules ? *rules : RuleSet{};
    }

    test::ScratchFolder scratch;
    Primary p;
    ProfileEditor editor{p.Pool, p.Editors, PoolReloader(p), RulesFollower(p)};
    std::string rulesPath;
};

TEST_F(RulesEdit, ARenameCarriesTheRulesAlongUnderTheNewLabel) {
    const RuleSet rules = {T({1, 2}), A({2, 3})};
    Open(rules);
    GoTo(2);
    editor.EditLastName("Kang");
    ASSERT_TRUE(editor.Save(Yes()));
    EXPECT_EQ(editor.Form().Notice, "");
    const std::string bytes = test::ReadBytes(rulesPath);
    EXPECT_NE(bytes.find("\"Kang, Bo\""), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("Kim"), std::string::npos) << bytes;
    EXPECT_EQ(InFile(), rules);
    EXPECT_EQ(p.Rules.Rules, rules);
    EXPECT_FALSE(p.Rules.Unreadable);
}

// Someone in no rule renamed to the label of someone in one: the file names that person
// by record number from then on, so that it can still be read.
TEST_F(RulesEdit, ARenameThatMakesALabelSharedWritesTheRecordNumberInstead) {
    const RuleSet rules = {T({1, 2}), A({2, 3})};
    Open(rules);
    GoTo(6);
    editor.EditLastName("Kim");
    editor.EditFirstName("Bo");
    ASSERT_TRUE(editor.Save(Yes()));
    const std::string bytes = test::ReadBytes(rulesPath);
    EXPECT_EQ(bytes.find("Kim, Bo"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("#2"), std::string::npos) << bytes;
    EXPECT_EQ(InFile(), rules);
    EXPECT_FALSE(p.Rules.Unreadable);

    // A new profile of a label in the file does the same.
    ASSERT_TRUE(editor.New(Yes()));
    editor.EditLastName("Sun");
    editor.EditFirstName("Li");
    ASSERT_TRUE(editor.Save(Yes()));
    EXPECT_EQ(test::ReadBytes(rulesPath).find("Sun, Li"), std::string::npos);
    EXPECT_EQ(InFile(), rules);
}

TEST_F(RulesEdit, ADeleteTakesThePersonOutOfTheRulesAndTellsWhatWent) {
    // The twin, record 5, is named by number: the delete of record 1 makes it 4.
    Open({T({1, 2}), A({1, 3, 5}), A({2, 6})});
    GoTo(1);
    ASSERT_TRUE(editor.Delete(Yes()));
    EXPECT_EQ(editor.Form().Notice,
              "Lee, Ann was taken out of 2 rules when the profile was deleted:\n"
              "Keep together: Lee, Ann; Kim, Bo went, as only one person was left in it.\n"
              "Keep apart: Lee, Ann; Sun, Li; #5 keeps the others apart still.");
    const RuleSet after = {A({2, 4}), A({1, 5})};
    EXPECT_EQ(p.Rules.Rules, after);
    EXPECT_EQ(InFile(), after);
    EXPECT_NE(test::ReadBytes(rulesPath).find("#4"), std::string::npos);

    // A delete of someone in no rule still moves the numbers the file holds.
    GoTo(3);
    ASSERT_EQ(p.Pool.ProfileTable[2], Person("Wu", "Po"));
    ASSERT_TRUE(editor.Delete(Yes()));
    EXPECT_EQ(editor.Form().Notice, "");
    EXPECT_EQ(p.Rules.Rules, (RuleSet{A({2, 3}), A({1, 4})}));
    EXPECT_EQ(InFile(), p.Rules.Rules);
}

TEST_F(RulesEdit, ARulesFileThatCannotBeWrittenIsToldWithTheDeleteStanding) {
    Open({A({1, 2})});
    // Its lock cannot be taken: a folder stands where the lock file goes.
    fs::create_directory(PoolLockPath(rulesPath));
    const std::string before = test::ReadBytes(rulesPath);
    GoTo(2);
    const Status deleted = editor.Delete(Yes());
    ASSERT_FALSE(deleted);
    EXPECT_TRUE(deleted.error().written);
    EXPECT_EQ(deleted.error().Message().rfind(
                  "The profile was deleted, but its rules could not be written to " + rulesPath, 0),
              0u)
        << deleted.error().Message();
    EXPECT_EQ(*RecordCount(p.Pool.PoolPath), 5);
    EXPECT_EQ(test::ReadBytes(rulesPath), before);
}

} // namespace
} // namespace qc
