/*
 * Tests the Rules window's commands on a five-person pool in a temp folder: adding a rule of the
 * checked people, removing rules by index, importing rules or new-teammate rules from CSV files,
 * and exporting. Open writes the pool and, when given rules, the rules file, then Refresh loads
 * both. Each test runs a command and compares the session's rules with what ReadRulesFile reads
 * back from disk. Refusals are checked to leave both the session and the file as they were,
 * including when another program changed them after the read.
 */
#include "session/RulesCommands.h"

#include "pool/AttributeSet.h"
#include "rules/PersonNames.h"
#include "rules/RulesFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "setup/Selection.h"
#include "support/Files.h"
#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qc {
namespace {

namespace fs = std::filesystem;
using test::Person;

// The record numbers are kept in the order given; rule equality in RuleSet comparisons uses them
// as they stand.
Rule Together(std::vector<int> people) {
    return {RuleKind::Together, std::move(people)};
}
Rule Apart(std::vector<int> people) {
    return {RuleKind::Apart, std::move(people)};
}

// The Rules window's commands on a pool of five: 1 Lee, Ann; 2 Kim, Bo; 3 Sun, Li;
// 4 Ng, Al; 5 Wu, Po. The Available list shows them in the order of their labels.
class RulesCommands : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        p.Pool.PoolPath = Path("Pool.qcp");
        // The rules file's path is derived from the pool's path.
        rulesPath = RulesPath(p.Pool.PoolPath);
    }

    void Open(const RuleSet& rules) {
        test::WritePool(p.Pool.PoolPath, people);
        // With no rules, no rules file is written at all.
        if (!rules.empty()) {
            ASSERT_TRUE(WriteRulesFile(rulesPath, rules, PersonNames(people)));
        }
        // Refresh must load exactly the rules written, or the test cannot start.
        ASSERT_TRUE(Refresh(p));
        ASSERT_EQ(p.Rules.Rules, rules);
    }

    void Check(std::initializer_list<int> records) {
        // Goes through ItemCheck, the list's own check command, rather than setting the mark
        // directly.
        for (const int record : records)
            ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, p.Setup.Available.IndexOfRecord(record), true));
    }

    // The rules file as it reads now.
    RuleSet InFile() {
        // A failed read fails the test and yields an empty set, so comparisons still run.
        auto rules = ReadRulesFile(rulesPath, PersonNames(people));
        EXPECT_TRUE(rules) << rules.error().Message();
        return rules ? *rules : RuleSet{};
    }

    std::string Write(const char* name, const std::string& bytes) {
        const std::string path = Path(name);
        test::WriteBytes(path, bytes);
        return path;
    }

    // Records 1 to 5 in this order; PersonNames maps them to the names used in the files.
    const std::vector<ProfileRecord> people = {Person("Lee", "Ann"), Person("Kim", "Bo"),
                                               Person("Sun", "Li"), Person("Ng", "Al"),
                                               Person("Wu", "Po")};
    Primary p;
    std::string rulesPath;
};

TEST_F(RulesCommands, ARuleOfTheCheckedPeopleIsWrittenAtOnce) {
    Open({Apart({1, 2})});
    // The Available list orders by label, so the rule lists Lee (1), Sun (3), Wu (5) whatever the
    // order of checking.
    Check({3, 1, 5});
    ASSERT_TRUE(AddRuleOfChecked(p, RuleKind::Together));
    // In the list's order: Lee, Sun, Wu.
    const RuleSet expected{Apart({1, 2}), Together({1, 3, 5})};
    EXPECT_EQ(p.Rules.Rules, expected);
    EXPECT_EQ(InFile(), expected);
    EXPECT_EQ(RulesPageOf(p).Rules,
              (std::vector<std::string>{"Keep apart: Lee, Ann; Kim, Bo",
                                        "Keep together: Lee, Ann; Sun, Li; Wu, Po"}));
    EXPECT_EQ(RulesPageOf(p).Checked, "Checked in the Available list: Lee, Ann; Sun, Li; Wu, Po");
}

// A refusal names why, and neither the rules nor their file change.
TEST_F(RulesCommands, TooFewPeopleOrARuleThereAlreadyIsRefused) {
    Open({Apart({1, 2})});
    // Raw bytes are kept so that a refusal can be shown to leave the file untouched.
    const std::string before = test::ReadBytes(rulesPath);
    const auto refused = [&](RuleKind kind, const std::string& reason) {
        const Status added = AddRuleOfChecked(p, kind);
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error().Message(), reason);
        EXPECT_EQ(p.Rules.Rules, (RuleSet{Apart({1, 2})}));
        EXPECT_EQ(test::ReadBytes(rulesPath), before);
    };
    refused(RuleKind::Together,
            "Check two people or more in the Available list to keep together; nobody is "
            "checked.");
    EXPECT_EQ(RulesPageOf(p).Checked, "Nobody is checked in the Available list.");
    Check({2});
    refused(RuleKind::Apart, "Check two people or more in the Available list to keep apart; "
                             "only one person is checked.");
    // Kim and Lee are now checked: {2, 1} in list order, the same people as the existing Apart({1,
    // 2}).
    Check({1});
    // The same people in another order are the same rule.
    refused(RuleKind::Apart, "The pool has this rule already: Keep apart: Lee, Ann; Kim, Bo.");
    ASSERT_TRUE(AddRuleOfChecked(p, RuleKind::Together)); // the other kind is another rule
}

TEST_F(RulesCommands, RemovingTakesOutTheRulesGiven) {
    Open({Apart({1, 2}), Together({3, 4}), Apart({4, 5}), Together({1, 5})});
    // Indices are zero-based: 3 and 1 remove Together({1, 5}) and Together({3, 4}). The
    // out-of-range 9 and −1 are ignored without failing.
    ASSERT_TRUE(RemoveRules(p, {3, 1, 9, -1}));
    EXPECT_EQ(p.Rules.Rules, (RuleSet{Apart({1, 2}), Apart({4, 5})}));
    EXPECT_EQ(InFile(), p.Rules.Rules);
    // An empty selection succeeds and changes nothing.
    ASSERT_TRUE(RemoveRules(p, {}));
    ASSERT_TRUE(RemoveRules(p, {0, 1}));
    EXPECT_TRUE(p.Rules.Rules.empty());
    EXPECT_TRUE(InFile().empty());
}

// An import adds the rules the pool lacks; a file with a row refused adds nothing.
TEST_F(RulesCommands, AnImportAddsWhatThePoolLacksOrNothing) {
    Open({Apart({1, 2})});
    const std::string before = test::ReadBytes(rulesPath);
    // Row 3, counting the header as row 1, names someone not in the pool.
    const std::string bad = Write("Bad.csv", "rule,people\r\ntogether,\"Sun, Li\",\"Ng, Al\"\r\n"
                                             "apart,\"Lee, Ann\",\"Nobody, Here\"\r\n");
    const auto refused = ImportRules(p, bad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().file, bad);
    EXPECT_NE(refused.error().reason.find("Row 3"), std::string::npos) << refused.error().Message();
    EXPECT_EQ(refused.error().doing, "Could not import rules from");
    // The import refuses the whole file: even the valid row 2 is not added.
    EXPECT_EQ(p.Rules.Rules, (RuleSet{Apart({1, 2})}));
    EXPECT_EQ(test::ReadBytes(rulesPath), before);

    const auto missing = ImportRules(p, Path("Missing.csv"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().file, Path("Missing.csv"));

    const std::string good =
        Write("Good.csv", "rule,people\r\ntogether,\"Sun, Li\",\"Ng, Al\"\r\n"
                          "apart,\"Kim, Bo\",\"Lee, Ann\"\r\napart,#5,#4\r\napart,#4,#5\r\n");
    const auto added = ImportRules(p, good);
    ASSERT_TRUE(added) << added.error().Message();
    EXPECT_EQ(added->Added, 2);
    EXPECT_EQ(added->AlreadyThere, 2);
    // Imported rules keep the record order of their rows, as Apart({5, 4}) shows.
    const RuleSet expected{Apart({1, 2}), Together({3, 4}), Apart({5, 4})};
    EXPECT_EQ(p.Rules.Rules, expected);
    EXPECT_EQ(InFile(), expected);
    EXPECT_EQ(RulesAddedMessage(*added),
              "2 rules were added. 2 rules were there already and were not added again.");
}

TEST_F(RulesCommands, NewTeammatesKeepEarlierTeamsApartAndTellWhatWasLeftOut) {
    Open({});
    const std::string teams =
        Write("Teams.csv", "Team,Slot,Last Name,First Name,Position,Record\r\n"
                           "1,1,Lee,Ann,,1\r\n1,2,Kim,Bo,,2\r\n"
                           "2,1,Sun,Li,,3\r\n2,2,Gone,Al,,9\r\n"
                           "2,3,Wu,Po,,5\r\n");
    const auto added = AddNewTeammates(p, teams);
    ASSERT_TRUE(added) << added.error().Message();
    EXPECT_EQ(added->Added, 2);
    const RuleSet expected{Apart({1, 2}), Apart({3, 5})};
    EXPECT_EQ(p.Rules.Rules, expected);
    EXPECT_EQ(InFile(), expected);
    // The one note reports the person left out.
    ASSERT_EQ(added->Notes.size(), 1u);
    EXPECT_EQ(RulesAddedMessage(*added), "2 rules were added.\n" + added->Notes[0]);
    // Read again, they are there already.
    const auto again = AddNewTeammates(p, teams);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Added, 0);
    // The note follows the count sentence on its own line.
    EXPECT_EQ(RulesAddedMessage(*again),
              "No rules were added. 2 rules were there already and were not added again.\n" +
                  again->Notes[0]);
}

// A rules file that cannot be written: the failure names it, and the rules stay as they
// were, in the session and in the file.
TEST_F(RulesCommands, AFailedWriteLosesNothing) {
    Open({Apart({1, 2})});
    const std::string before = test::ReadBytes(rulesPath);
    // Where no file can be locked the test is skipped, except in CI where it must run.
    if (!test::LockFile(rulesPath))
        QC_SKIP_OUTSIDE_CI("no file can be made unwritable here");
    Check({3, 4});
    const Status added = AddRuleOfChecked(p, RuleKind::Together);
    // Unlocked before any ASSERT can end the test early, so the file is never left locked.
    test::UnlockFile(rulesPath);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().file, rulesPath);
    EXPECT_FALSE(added.error().reason.empty());
    EXPECT_EQ(p.Rules.Rules, (RuleSet{Apart({1, 2})}));
    EXPECT_EQ(test::ReadBytes(rulesPath), before);
}

// Another program changed the pool, or the rules file, since they were read: both are read
// again and nothing is written from the stale reading.
TEST_F(RulesCommands, AChangeByAnotherProgramIsReadAgainNotOverwritten) {
    Open({Apart({1, 2})});
    // The other program adds a rule of its own.
    const RuleSet theirs{Apart({1, 2}), Together({4, 5})};
    // Written behind the session's back, after Open read the rules.
    ASSERT_TRUE(WriteRulesFile(rulesPath, theirs, PersonNames(people)));
    Check({1, 3});
    const Status refused = AddRuleOfChecked(p, RuleKind::Apart);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Message(),
              rulesPath + ": the rules file was changed by another program since it was read; "
                          "it was read again. The rules were not changed.");
    // The session now holds the other program's rules, re-read from the file.
    EXPECT_EQ(p.Rules.Rules, theirs);
    EXPECT_EQ(InFile(), theirs);

    // The pool itself: renamed by another program, read again, the teams with it.
    std::vector<ProfileRecord> renamed = people;
    // Record 3's first name changes in the pool file only.
    renamed[2] = Person("Sun", "Lu");
    test::WritePool(p.Pool.PoolPath, renamed);
    // The refusal still reads the pool again, so the table holds the new name while the rules stay
    // as read.
    ASSERT_FALSE(RemoveRules(p, {0}));
    EXPECT_EQ(p.Pool.ProfileTable[2], renamed[2]);
    EXPECT_EQ(p.Rules.Rules, theirs);
}

TEST_F(RulesCommands, RulesThatCouldNotBeReadAreNeitherChangedNorExported) {
    test::WritePool(p.Pool.PoolPath, people);
    // "sometimes" is not a rule kind, so the file cannot be read.
    const std::string garbage = "rule,people\r\nsometimes,\"Lee, Ann\",\"Kim, Bo\"\r\n";
    test::WriteBytes(rulesPath, garbage);
    EXPECT_FALSE(Refresh(p));
    ASSERT_TRUE(p.Rules.Unreadable);
    // The page names the unreadable file's path.
    EXPECT_NE(RulesPageOf(p).Unreadable.find(rulesPath), std::string::npos);
    Check({1, 2});
    EXPECT_FALSE(AddRuleOfChecked(p, RuleKind::Apart));
    EXPECT_FALSE(ExportRules(p, Path("Out.csv")));
    EXPECT_FALSE(fs::exists(Path("Out.csv")));
    // The unreadable file is neither overwritten nor copied.
    EXPECT_EQ(test::ReadBytes(rulesPath), garbage);
}

TEST_F(RulesCommands, AnExportIsWhatTheRulesFileHoldsAndNeverThatFile) {
    const RuleSet rules{Apart({1, 2}), Together({3, 4, 5})};
    Open(rules);
    ASSERT_TRUE(ExportRules(p, Path("Out.csv")));
    // The export is exactly RulesCsv of the loaded rules.
    EXPECT_EQ(test::ReadBytes(Path("Out.csv")), RulesCsv(rules, PersonNames(people)));
    const std::string before = test::ReadBytes(rulesPath);
    // Exporting onto the rules file itself is refused, and its bytes stay the same.
    const Status own = ExportRules(p, rulesPath);
    ASSERT_FALSE(own);
    EXPECT_NE(own.error().reason.find("rules file"), std::string::npos);
    EXPECT_EQ(test::ReadBytes(rulesPath), before);
}

} // namespace
} // namespace qc
