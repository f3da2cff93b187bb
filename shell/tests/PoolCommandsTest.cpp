/*
 * Exercises the pool commands on a session whose open pool, Open.qcp, holds five clerks, Open1 to
 * Open5. OpenPool is checked on a new name, a sibling .cwp and a folder. GraftPool is checked on
 * an ordinary source, a newcomer sharing a rule's label, the open pool under other names, a
 * sibling, and failing sources. ExportPool and ExportTeams are checked on their listings and
 * refused targets, and ExtendPool on failures before and after the records land. Each test checks
 * the pool file, PoolPath and the available list afterwards.
 */
#include "shell/PoolCommands.h"

#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "rules/RulesFile.h"
#include "session/Flows.h"
#include "setup/Selection.h"
#include "shell/StartUp.h"

#include "support/Pools.h"
#include "support/RulePrint.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qc {
namespace {

namespace fs = std::filesystem;

// Records named prefix plus 1 to count, with no first name and position Clerk: People("Src", 3)
// gives Src1, Src2, Src3.
std::vector<ProfileRecord> People(const char* prefix, int count) {
    std::vector<ProfileRecord> people;
    for (int k = 1; k <= count; ++k)
        people.push_back(test::Person(prefix + std::to_string(k), "", "Clerk"));
    return people;
}

class PoolCommandsTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        p.Pool.PoolPath = Path("Open.qcp");
        test::WritePool(p.Pool.PoolPath, People("Open", 5));
        ASSERT_TRUE(Reset(p));
    }

    // The last names of the pool file's records, in file order.
    std::vector<std::string> LastNames(const std::string& path) const {
        std::vector<std::string> names;
        const auto table = LoadProfileTable(path);
        // The table is dereferenced unchecked, so path must name a readable pool.
        for (const ProfileRecord& r : *table)
            names.push_back(r.LastName.Text());
        return names;
    }

    Primary p;
};

TEST_F(PoolCommandsTest, OpeningANewNameStartsAnEmptyPoolAndKeepsTheObjective) {
    p.Setup.Objective.OnePerson = false;
    p.Setup.Objective.Single = true;
    p.Setup.Objective.OneTeamOf = 3;
    const Objective objective = p.Setup.Objective;
    ASSERT_TRUE(SelectAll(p.Teams, p.Setup));
    ASSERT_TRUE(Recommend(p));
    ASSERT_EQ(p.Teams.TeamSize, 3);
    // Kept to compare after the open, which must leave the team count unchanged.
    const int teams = p.Teams.TeamCount;

    auto opened = OpenPool(p, Path("New.qcp"));
    ASSERT_TRUE(opened) << opened.error().Message();
    EXPECT_TRUE(opened->Loaded);
    EXPECT_FALSE(opened->Converted);
    EXPECT_EQ(p.Pool.PoolPath, Path("New.qcp"));
    EXPECT_EQ(p.Setup.Available.Count(), 0);
    // The team shape and objective carry over to the new, empty pool; only its people change.
    EXPECT_EQ(p.Teams.TeamCount, teams);
    EXPECT_EQ(p.Teams.TeamSize, 3);
    EXPECT_EQ(p.Setup.Objective, objective);
    EXPECT_EQ(p.Teams.ParticipantList.size(), 1u); // the one empty entry of a fresh list
    EXPECT_FALSE(p.Teams.ParticipantList[0].Occupied());
    EXPECT_EQ(p.Setup.Controls.Results, ResultsTextOf(p.Teams)); // every slot "NONE"
    EXPECT_TRUE(PoolIsEmpty(p.Pool.PoolPath));
}

TEST_F(PoolCommandsTest, OpeningASiblingPoolSwitchesToItsCopy) {
    test::WritePool(Path("Team.cwp"), People("Sib", 2));
    auto opened = OpenPool(p, Path("Team.cwp"));
    ASSERT_TRUE(opened) << opened.error().Message();
    // The sibling pool is converted to Team.qcp beside it, and that copy, not the .cwp, becomes
    // the open pool.
    EXPECT_TRUE(opened->Converted);
    EXPECT_EQ(p.Pool.PoolPath, Path("Team.qcp"));
    EXPECT_EQ(p.Setup.Available.Count(), 2);
}

TEST_F(PoolCommandsTest, APoolThatCannotBeOpenedLeavesTheOpenOne) {
    fs::create_directory(Path("Folder.qcp"));
    ASSERT_TRUE(SelectAll(p.Teams, p.Setup));
    const MainControls before = p.Setup.Controls;

    auto opened = OpenPool(p, Path("Folder.qcp"));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().Message(),
              "Could not open the pool " + Path("Folder.qcp") + ": " + opened.error().reason);
    EXPECT_EQ(p.Pool.PoolPath, Path("Open.qcp"));
    EXPECT_EQ(p.Setup.Controls, before);
    EXPECT_EQ(p.Setup.Available.CheckedCount(), 5);
}

TEST_F(PoolCommandsTest, GraftAppendsTheSourceInItsOrderUnchecked) {
    test::WritePool(Path("Source.qcp"), People("Src", 3));
    ASSERT_TRUE(SelectAll(p.Teams, p.Setup));
    ASSERT_TRUE(Recommend(p));

    auto grafted = GraftPool(p, Path("Source.qcp"));
    ASSERT_TRUE(grafted) << grafted.error().Message();
    EXPECT_TRUE(grafted->Loaded);
    EXPECT_EQ(grafted->Added, 3);
    // The source's records follow the open pool's five in the source's order, and none of them is
    // checked.
    EXPECT_EQ(LastNames(p.Pool.PoolPath),
              (std::vector<std::string>{"Open1", "Open2", "Open3", "Open4", "Open5", "Src1", "Src2",
                                        "Src3"}));
    EXPECT_EQ(p.Setup.Available.Count(), 8);
    EXPECT_EQ(p.Setup.Available.CheckedCount(), 0);
    // The graft clears the results, while PoolPath stays on the open pool.
    EXPECT_EQ(p.Setup.Controls.Results, "");
    EXPECT_EQ(p.Pool.PoolPath, Path("Open.qcp"));
}

// A grafted person who shares the label of someone a rule names: the rules file names that
// person by record number from then on, so that it can still be read, and the rules hold.
TEST_F(PoolCommandsTest, GraftCarriesTheRulesPastANewcomerOfTheSameLabel) {
    // Record numbers count from 1 here: Open2 and Open3 apart, Open1 and Open4 together.
    const RuleSet rules = {{RuleKind::Apart, {2, 3}}, {RuleKind::Together, {1, 4}}};
    ASSERT_TRUE(
        WriteRulesFile(RulesPath(p.Pool.PoolPath), rules, PersonNames(p.Pool.ProfileTable)));
    ASSERT_TRUE(Refresh(p));
    ASSERT_EQ(p.Rules.Rules, rules);
    // The newcomer gets the label Open2 (Clerk), which record 2 already has, so the label alone no
    // longer picks one person.
    test::WritePool(Path("Source.qcp"), {test::Person("Open2", "", "Clerk")});
    auto grafted = GraftPool(p, Path("Source.qcp"));
    ASSERT_TRUE(grafted) << grafted.error().Message();
    EXPECT_TRUE(grafted->Loaded) << grafted->Loaded.error().Message();
    EXPECT_EQ(p.Rules.Rules, rules);
    EXPECT_FALSE(p.Rules.Unreadable);
    const std::string bytes = ReadBytes(RulesPath(p.Pool.PoolPath));
    // Record 2 is now written by number, #2, while record 3's label Open3 (Clerk) is still unique
    // and stays a label.
    EXPECT_NE(bytes.find("apart,#2,Open3 (Clerk)"), std::string::npos) << bytes;
}

TEST_F(PoolCommandsTest, TheOpenPoolUnderAnyNameIsRefusedAndACopyIsGrafted) {
    fs::create_symlink(Path("Open.qcp"), Path("Link.qcp"));
    fs::create_hard_link(Path("Open.qcp"), Path("Hard.qcp"));
    fs::copy_file(Path("Open.qcp"), Path("Copy.qcp"));
    const std::string original = ReadBytes(Path("Open.qcp"));
    // A symbolic link, a hard link and the file itself all reach the open pool, so each is refused
    // and the pool's bytes stay the same.
    for (const char* name : {"Open.qcp", "Link.qcp", "Hard.qcp"}) {
        auto grafted = GraftPool(p, Path(name));
        ASSERT_FALSE(grafted) << name;
        EXPECT_EQ(grafted.error().Message(), GraftSelfMessage) << name;
        EXPECT_EQ(ReadBytes(Path("Open.qcp")), original) << name;
    }
    // A pool with a second name is changed by nobody; without it the copy goes in.
    fs::remove(Path("Hard.qcp"));
    auto copy = GraftPool(p, Path("Copy.qcp"));
    ASSERT_TRUE(copy) << copy.error().Message();
    // Five open records plus five copied ones.
    EXPECT_EQ(p.Setup.Available.Count(), 10);
}

TEST_F(PoolCommandsTest, ASiblingSourceIsReadAsItIs) {
    test::WritePool(Path("Team.cwp"), People("Sib", 2));
    // A legacy attribute file is placed beside the source; the graft must read the source without
    // writing a converted pool or attribute file next to it.
    test::WriteBytes(LegacyAttributePath(Path("Team.cwp")), std::string(895 * 20, 'x'));
    auto grafted = GraftPool(p, Path("Team.cwp"));
    ASSERT_TRUE(grafted) << grafted.error().Message();
    EXPECT_EQ(grafted->Added, 2);
    EXPECT_FALSE(fs::exists(Path("Team.qcp")));
    EXPECT_FALSE(fs::exists(AttributePath(Path("Team.cwp"))));
}

TEST_F(PoolCommandsTest, AFailedGraftLeavesThePool) {
    fs::create_directory(Path("Folder.qcp"));
    const std::string original = ReadBytes(Path("Open.qcp"));
    for (const char* name : {"Missing.qcp", "Folder.qcp"}) {
        auto grafted = GraftPool(p, Path(name));
        ASSERT_FALSE(grafted) << name;
        // A missing file and a folder both fail with the graft's own lead-in, and the open pool's
        // bytes are untouched.
        EXPECT_EQ(grafted.error().Message(),
                  "Could not graft " + Path(name) + ": " + grafted.error().reason)
            << name;
        EXPECT_EQ(ReadBytes(Path("Open.qcp")), original) << name;
    }
}

TEST_F(PoolCommandsTest, ExportListsEveryRecordAndCountsTheAvailableList) {
    test::WritePool(p.Pool.PoolPath, {test::Person("M\xC3\xBCller", "Zo\xC3\xAB", "Clerk"),
                                      test::Person("", "Anna", "")});
    ASSERT_TRUE(Reset(p));
    // Anna is placed by hand: still in the pool, no longer in the list.
    ASSERT_TRUE(ItemCheck(p.Teams, p.Setup, 1, true));
    ASSERT_TRUE(Place(p.Pool, p.Teams, p.Setup));
    ASSERT_EQ(p.Setup.Available.Count(), 1);

    ASSERT_TRUE(ExportPool(p, Path("Pool.txt")));
    // The export is Windows-1252 with CRLF line ends: the UTF-8 ü and ë become the single bytes
    // 0xFC and 0xEB. Both records are listed, Anna by first name alone since her other fields are
    // empty, while Total Profiles counts only the one person left on the available list.
    EXPECT_EQ(ReadBytes(Path("Pool.txt")), "Pool\r\n"
                                           "\r\n"
                                           "Profiles from Quorumcraft Pool File Open.qcp\r\n"
                                           "\r\n"
                                           "\r\n"
                                           "\tM\xFCller, Zo\xEB (Clerk)\r\n"
                                           "\tAnna\r\n"
                                           "\r\n"
                                           "\r\n"
                                           "Total Profiles: 1\r\n");
    const auto printed = PoolListingOf(p, PoolListingFor::Print);
    ASSERT_TRUE(printed);
    // The printed listing differs from the export in its third line, where the file is called a
    // pool file in lower case.
    EXPECT_EQ((*printed)[2], "Profiles from Quorumcraft pool file Open.qcp");
}

TEST_F(PoolCommandsTest, AFailedExportLeavesTheTarget) {
    fs::create_directory(Path("Folder.txt"));
    test::WriteBytes(Path("Old.txt"), "kept");
    struct Case {
        std::string target;
        std::string doing;
    };
    // A folder, a path in a missing folder, and the open pool itself: each fails naming that
    // target as the error's file.
    const Case cases[] = {
        {Path("Folder.txt"), "Could not export the pool to"},
        {Path("missing/Pool.txt"), "Could not export the pool to"},
        {Path("Open.qcp"), "Could not export the pool to"},
    };
    const std::string pool = ReadBytes(Path("Open.qcp"));
    for (const Case& c : cases) {
        const Status exported = ExportPool(p, c.target);
        ASSERT_FALSE(exported) << c.target;
        EXPECT_EQ(exported.error().Message(),
                  c.doing + " " + exported.error().file + ": " + exported.error().reason);
        EXPECT_EQ(exported.error().file, c.target);
    }
    // Nothing is written on failure: the pool's bytes, the folder and the absence of the missing
    // folder all stay.
    EXPECT_EQ(ReadBytes(Path("Open.qcp")), pool);
    EXPECT_TRUE(fs::is_directory(Path("Folder.txt")));
    EXPECT_FALSE(fs::exists(Path("missing")));
}

TEST_F(PoolCommandsTest, ExportTeamsWritesTheListing) {
    ASSERT_TRUE(SelectAll(p.Teams, p.Setup));
    ASSERT_TRUE(Recommend(p));
    ASSERT_TRUE(ExportTeams(p, Path("Teams.txt")));
    std::string expected;
    // The export is the team listing's lines, each ended with CRLF.
    for (const std::string& line : TeamListing(p.Teams, p.Pool.PoolPath))
        expected += line + "\r\n";
    EXPECT_EQ(ReadBytes(Path("Teams.txt")), expected);

    // The pool's attribute file is refused as a target, with the teams' own lead-in.
    const Status refused = ExportTeams(p, AttributePath(p.Pool.PoolPath));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().doing, "Could not export the teams to");
}

// The people are in the pool once the rewrite put it in place: a step after that failing
// (here the removal of the old version's copy) is told beside the count, never as a
// failure that a retry would answer by adding them twice. A failure before leaves all.
TEST_F(PoolCommandsTest, AFailureAfterThePeopleLandedIsAWarning) {
    const std::vector<ProfileRecord> newcomers = People("New", 2);
    auto landed = ExtendPool(p, "Could not import people into", 2, [&] {
        EXPECT_TRUE(AppendProfileRecords(p.Pool.PoolPath, newcomers).ok());
        // The true flag marks the records as already written, so ExtendPool returns success with
        // Added 2 and carries the error in Loaded; the list shows 5 + 2 = 7.
        return Status(Error{p.Pool.PoolPath, "the new version is in place, but ...", {}, true});
    });
    ASSERT_TRUE(landed.ok());
    EXPECT_EQ(landed->Added, 2);
    ASSERT_FALSE(landed->Loaded.ok());
    EXPECT_EQ(landed->Loaded.error().Message(), "Could not import people into " + p.Pool.PoolPath +
                                                    ": the new version is in place, but ...");
    EXPECT_EQ(p.Setup.Available.Count(), 7);

    auto failed = ExtendPool(p, "Could not import people into", 2, [&] {
        // Without that flag the error is a plain failure, and the pool still holds the seven
        // records it had.
        return Status(Error{p.Pool.PoolPath, "No space left"});
    });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().Message(),
              "Could not import people into " + p.Pool.PoolPath + ": No space left");
    EXPECT_EQ(LastNames(p.Pool.PoolPath).size(), 7u);
}

// A pool that cannot be counted after the people went in still holds them: the count is
// the source's, and the failure is told as a warning, never swallowed as "Added 0".
TEST_F(PoolCommandsTest, AGraftWhosePoolCannotBeCountedAfterwardsTellsIt) {
    test::WritePool(Path("Source.qcp"), People("Src", 3));
    const std::string pool = p.Pool.PoolPath;
    auto landed = ExtendPool(p, "Could not graft", 3, [&] {
        const Status appended = AppendRecords(pool, Path("Source.qcp"));
        // The pool is moved away and a folder is put at its name, so the recount after the append
        // cannot read it.
        fs::rename(pool, Path("Moved.qcp"));
        fs::create_directory(pool);
        return appended;
    });
    ASSERT_TRUE(landed.ok()) << landed.error().Message();
    // Added is the 3 passed in, not a recount; Loaded carries the written flag, the pool's path
    // and its own lead-in.
    EXPECT_EQ(landed->Added, 3);
    ASSERT_FALSE(landed->Loaded.ok());
    EXPECT_TRUE(landed->Loaded.error().written);
    EXPECT_EQ(landed->Loaded.error().file, pool);
    EXPECT_EQ(landed->Loaded.error().doing,
              "The people were added, but could not be counted again in");
    // The moved file holds the five records plus the three grafted.
    EXPECT_EQ(LastNames(Path("Moved.qcp")).size(), 8u);
}

} // namespace
} // namespace qc
