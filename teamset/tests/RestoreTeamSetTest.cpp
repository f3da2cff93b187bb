#include "teamset/RestoreTeamSet.h"

#include "Sample.h"
#include "output/TeamListing.h"
#include "rules/PersonNames.h"
#include "support/Pools.h"
#include "support/TempFolder.h"
#include "teamset/TeamSetFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace qc {
namespace {

struct Taken {
    RestoredTeamSet restored;
    TeamState teams;
};

Taken TakeUp(const TeamSet& set, const std::string& poolPath, const ProfileTable& table) {
    Taken taken{RestoreTeamSet(set, poolPath, table), {}};
    auto teams = TeamStateOf(taken.restored, table);
    EXPECT_TRUE(teams) << teams.error().reason;
    if (teams)
        taken.teams = std::move(*teams);
    return taken;
}

class RestoreTeamSetTest : public test::TempFolder {
protected:
    test::Sample sample_;
};

// Saved, opened and taken up against the same pool: the same grid with the same marks,
// the same people in play in the same order, the same listing to the byte, the same rules.
TEST_F(RestoreTeamSetTest, ASavedSetComesBackWhole) {
    const std::string path = Path("Monday.qct");
    ASSERT_TRUE(WriteTeamSet(path, sample_.Set()));
    const auto read = ReadTeamSet(path);
    ASSERT_TRUE(read) << read.error().Message();
    const Taken taken = TakeUp(*read, sample_.PoolPath, sample_.Table);

    const TeamState& was = sample_.Teams;
    const TeamState& is = taken.teams;
    EXPECT_EQ(is.TeamCount, was.TeamCount);
    EXPECT_EQ(is.TeamSize, was.TeamSize);
    ASSERT_EQ(is.TeamGrid.Teams(), was.TeamGrid.Teams());
    ASSERT_EQ(is.TeamGrid.Slots(), was.TeamGrid.Slots());
    for (int t = 0; t < was.TeamGrid.Teams(); ++t)
        for (int s = 0; s < was.TeamGrid.Slots(); ++s) {
            EXPECT_EQ(is.TeamGrid.At(t, s), was.TeamGrid.At(t, s)) << t << "," << s;
            EXPECT_EQ(is.TeamGrid.Recommended(t, s), was.TeamGrid.Recommended(t, s))
                << t << "," << s;
        }
    EXPECT_EQ(is.ParticipantList, was.ParticipantList);
    EXPECT_EQ(ListingBytes(TeamListing(is, sample_.PoolPath)),
              ListingBytes(TeamListing(was, sample_.PoolPath)));
    EXPECT_EQ(ResultsLinesByHand(is), ResultsLinesByHand(was));

    EXPECT_EQ(taken.restored.NotPlaced, (std::vector<int>{8, 10}));
    EXPECT_EQ(taken.restored.InPlay, (std::vector<int>{1, 6, 2, 3, 4, 5, 7, 8, 10}));
    EXPECT_EQ(taken.restored.Rules, sample_.Rules);
    EXPECT_EQ(read->Objective, sample_.Objective);
    EXPECT_EQ(read->Aim, TeamSetAim::Total);
    EXPECT_EQ(read->Saved, sample_.Saved);
    EXPECT_TRUE(taken.restored.Lost.empty());
    EXPECT_EQ(taken.restored.Renumbered, 0);
    EXPECT_FALSE(taken.restored.OtherPool());
    EXPECT_EQ(RestoreMessage(taken.restored), "");
}

// The pool changed since the set was saved. Whoever is still there, byte for byte, keeps
// their place, found by number or, where records before them went or came, by their hash;
// the others' places are left empty and they are named.
TEST_F(RestoreTeamSetTest, PeopleGoneOrChangedLeaveTheirPlacesEmpty) {
    const ProfileRecord fox = test::Person("Fox", "Al");
    const struct {
        const char* name;
        std::function<void(ProfileTable&)> change;
        std::vector<std::pair<int, LostWhy>> lost; // saved record numbers
        int renumbered;
    } cases[] = {
        {"a person added at the end", [&](ProfileTable& t) { t.push_back(fox); }, {}, 0},
        {"a person before them deleted",
         [](ProfileTable& t) { t.erase(t.begin() + 1); },
         {{2, LostWhy::Gone}},
         6}, // Müller, O"Neil, Doe, a twin, Sun, Tab
        {"a person inserted before everyone",
         [&](ProfileTable& t) { t.insert(t.begin(), fox); },
         {},
         8}, // one twin is found at the other's number, and the other at the next one
        {"notes edited",
         [](ProfileTable& t) { t[0].Notes.Store("left early"); },
         {{1, LostWhy::Changed}},
         0},
        {"a level changed",
         [](ProfileTable& t) { t[6].OwnLevels[3] = 1; },
         {{7, LostWhy::Changed}},
         0},
        {"someone else in their record",
         [&](ProfileTable& t) { t[7] = fox; },
         {{8, LostWhy::Gone}},
         0},
        {"the pool cut short",
         [](ProfileTable& t) { t.resize(7); },
         {{8, LostWhy::Gone}, {10, LostWhy::Gone}},
         0},
        {"a twin deleted",
         [](ProfileTable& t) { t.erase(t.begin() + 6); },
         {{7, LostWhy::Gone}},
         2}, // Sun, Tab; the twin left has its own number and the other twin is gone
        {"a third twin added", [](ProfileTable& t) { t.push_back(t[5]); }, {}, 0},
        // Two records of Sun's bytes now, neither at Sun's number: which is Sun is a guess.
        {"a copy of someone inserted before everyone",
         [](ProfileTable& t) { t.insert(t.begin(), t[7]); },
         {{8, LostWhy::Gone}},
         7},
    };
    const TeamSet set = sample_.Set();
    for (const auto& c : cases) {
        ProfileTable table = sample_.Table;
        c.change(table);
        const Taken taken = TakeUp(set, sample_.PoolPath, table);
        const RestoredTeamSet& r = taken.restored;

        std::vector<std::pair<int, LostWhy>> lost;
        for (const LostPerson& person : r.Lost)
            lost.emplace_back(person.Saved.Record, person.Why);
        EXPECT_EQ(lost, c.lost) << c.name;
        EXPECT_EQ(r.Renumbered, c.renumbered) << c.name;
        EXPECT_FALSE(r.OtherPool()) << c.name;

        // Everyone else sits where they sat, with their mark.
        for (int t = 0; t < 3; ++t)
            for (int s = 0; s < 3; ++s) {
                const ProfileRecord& was = sample_.Teams.TeamGrid.At(t, s);
                const bool gone = std::any_of(lost.begin(), lost.end(), [&](const auto& l) {
                    return sample_.Table[static_cast<std::size_t>(l.first) - 1] == was &&
                           std::none_of(r.Places.begin(), r.Places.end(),
                                        [&](const auto& p) { return p.Team == t && p.Slot == s; });
                });
                EXPECT_EQ(taken.teams.TeamGrid.At(t, s), gone ? ProfileRecord{} : was)
                    << c.name << " team " << t + 1 << " place " << s + 1;
                EXPECT_EQ(taken.teams.TeamGrid.Recommended(t, s),
                          !gone && sample_.Teams.TeamGrid.Recommended(t, s))
                    << c.name << " team " << t + 1 << " place " << s + 1;
            }
        EXPECT_EQ(taken.teams.ParticipantList.size(), set.People.size() - lost.size()) << c.name;

        // The message names each of them and how it ended.
        const std::string message = RestoreMessage(r);
        for (const auto& [record, why] : c.lost) {
            const std::string label = PersonNames(sample_.Table).Label(record);
            EXPECT_NE(message.find(QuotedName(label) + ", record " + std::to_string(record)),
                      std::string::npos)
                << c.name << ": " << message;
        }
        EXPECT_EQ(message.find("left empty") != std::string::npos, !c.lost.empty())
            << c.name << ": " << message;
        EXPECT_EQ(message.find("under another record number") != std::string::npos,
                  c.renumbered > 0)
            << c.name << ": " << message;
    }
}

TEST_F(RestoreTeamSetTest, TheMessageNamesThemWithTheirPlaces) {
    ProfileTable table = sample_.Table;
    table[0].Notes.Store("left early");
    table.resize(9);
    const RestoredTeamSet r = RestoreTeamSet(sample_.Set(), sample_.PoolPath, table);
    EXPECT_EQ(RestoreMessage(r),
              "2 people of the teams are no longer in the pool as saved, and their places are "
              "left empty:\n"
              "\"Lee, Ann (Clerk)\", record 1, in team 1: their record changed since the teams "
              "were saved\n"
              "\"Tab\tby\", record 10, not placed: no longer in the pool\n\n"
              "2 rules of the teams name people who cannot be found:\n"
              "Keep apart: M\xc3\xbcller, J\xc3\xb6rg (Caf\xc3\xa9 \xe2\x82\xac); #9; O\"Neil, "
              "Sam: \"#9\" (the pool held 11 records then and holds 9 now, so #9 may be someone "
              "else) was taken out, and the rule keeps the others apart.\n"
              "Keep together: Tab\tby; Sun, Li: \"Tab\tby\" (no longer in the pool) was taken "
              "out, and the rule went, as fewer than two people were left in it.");
}

// A long list is cut, so that a message box stays a message box.
TEST_F(RestoreTeamSetTest, TheMessageNamesTwentyAtMost) {
    ProfileTable table;
    TeamState teams;
    ASSERT_TRUE(ShapeTeams(teams, 5, 5, GridFit::Empty));
    for (int k = 0; k < 25; ++k) {
        table.push_back(test::Person("P" + std::to_string(k), "Q"));
        teams.TeamGrid.At(k / 5, k % 5) = table.back();
        AddParticipant(teams, table.back());
    }
    const auto set = TeamSetOf(
        {sample_.PoolPath, table, Objective{}, TeamSetAim::Balanced, teams, {}, {}, sample_.Saved});
    ASSERT_TRUE(set);
    ProfileTable changed = table;
    for (ProfileRecord& r : changed)
        r.Notes.Store("changed");
    changed.push_back(test::Person("Still", "Here"));
    const RestoredTeamSet r = RestoreTeamSet(*set, sample_.PoolPath, changed);
    EXPECT_EQ(r.Lost.size(), 25u);
    EXPECT_FALSE(r.NobodyFound && r.Lost.empty());
    const std::string message = RestoreMessage(r);
    EXPECT_NE(message.find("\"P19, Q\", record 20"), std::string::npos) << message;
    EXPECT_EQ(message.find("\"P20, Q\""), std::string::npos) << message;
    EXPECT_NE(message.find("\nand 5 more."), std::string::npos) << message;
}

// A set of another pool: by its file's name, or because nobody of it is in this pool.
TEST_F(RestoreTeamSetTest, ASetOfAnotherPoolIsTold) {
    const TeamSet set = sample_.Set();
    const RestoredTeamSet renamed = RestoreTeamSet(set, "/home/ann/Pools/Other.qcp", sample_.Table);
    EXPECT_TRUE(renamed.OtherPoolFile);
    EXPECT_FALSE(renamed.NobodyFound);
    EXPECT_TRUE(renamed.OtherPool());
    EXPECT_TRUE(renamed.Lost.empty());
    EXPECT_EQ(RestoreMessage(renamed),
              "The teams were saved from the pool \"Sales.qcp\", not from \"Other.qcp\".");

    ProfileTable strangers;
    for (const char* name : {"Ash", "Birch", "Cedar", "Dogwood", "Elm", "Fir", "Gum", "Hazel",
                             "Ivy", "Juniper", "Kauri", "Larch"})
        strangers.push_back(test::Person(name, "Tree"));
    const Taken other = TakeUp(set, sample_.PoolPath, strangers);
    EXPECT_FALSE(other.restored.OtherPoolFile);
    EXPECT_TRUE(other.restored.NobodyFound);
    EXPECT_TRUE(other.restored.OtherPool());
    EXPECT_EQ(other.restored.Lost.size(), set.People.size());
    EXPECT_TRUE(other.restored.Places.empty());
    EXPECT_EQ(test::Places(other.teams, strangers),
              (std::vector<std::vector<int>>{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(other.teams.ParticipantList, std::vector<ProfileRecord>(1));
    const std::string message = RestoreMessage(other.restored);
    EXPECT_EQ(message.rfind("No one of the teams is in this pool as they were saved: it seems "
                            "to be another pool.",
                            0),
              0u)
        << message;
}

// The rules follow their people: a "#N" follows whoever it named to their number now, a
// label is found as the rules file finds it, and whoever cannot be found is taken out.
TEST_F(RestoreTeamSetTest, TheRulesFollowTheirPeople) {
    const TeamSet set = sample_.Set();
    {
        ProfileTable table = sample_.Table;
        table.erase(table.begin() + 1); // Kim: everyone after is one lower
        const RestoredTeamSet r = RestoreTeamSet(set, sample_.PoolPath, table);
        // Lee with Kim goes; the twins follow (#6 found at its own number, #7 at 5), and so
        // do Müller, O"Neil, Tab and Sun, named by label; #9 (Zed, not in play) is no one now
        // that the pool has fewer records.
        EXPECT_EQ(r.Rules, (RuleSet{{RuleKind::Apart, {6, 5}},
                                    {RuleKind::Apart, {2, 3}},
                                    {RuleKind::Together, {9, 7}}}));
        ASSERT_EQ(r.RuleChanges.size(), 2u);
        EXPECT_EQ(r.RuleChanges[0],
                  "Keep together: Lee, Ann (Clerk); Kim, Bo: \"Kim, Bo\" (no longer in the pool) "
                  "was taken out, and the rule went, as fewer than two people were left in it.");
        EXPECT_EQ(r.RuleChanges[1].rfind("Keep apart: M\xc3\xbcller, J\xc3\xb6rg (Caf\xc3\xa9 "
                                         "\xe2\x82\xac); #9; O\"Neil, Sam: \"#9\" (the pool held "
                                         "11 records then and holds 10 now, so #9 may be "
                                         "someone else) was taken out, and the rule keeps the "
                                         "others apart.",
                                         0),
                  0u)
            << r.RuleChanges[1];
    }
    {
        // Someone whose record changed keeps their number in the rules: it is still theirs.
        ProfileTable table = sample_.Table;
        table[5].Notes.Store("edited");
        table[1] = table[0];
        const RestoredTeamSet r = RestoreTeamSet(set, sample_.PoolPath, table);
        EXPECT_EQ(r.Rules, (RuleSet{{RuleKind::Apart, {6, 7}},
                                    {RuleKind::Apart, {3, 9, 4}},
                                    {RuleKind::Together, {10, 8}}}));
        ASSERT_EQ(r.RuleChanges.size(), 1u);
        EXPECT_NE(r.RuleChanges[0].find("\"Kim, Bo\" (no longer in the pool) was taken out"),
                  std::string::npos)
            << r.RuleChanges[0];
    }
    {
        // Someone out of play is found by label as the rules file finds them: a label now
        // two people's is no one's.
        TeamSet outsiders = set;
        outsiders.Rules = {{RuleKind::Apart, {"Sun, Li", "Fox, Al"}},
                           {RuleKind::Together, {"Sun, Li", "Ray, Di"}}};
        ProfileTable table = sample_.Table;
        for (const char* last : {"Fox", "Ray", "Ray"})
            table.push_back(test::Person(last, last[0] == 'F' ? "Al" : "Di"));
        const RestoredTeamSet r = RestoreTeamSet(outsiders, sample_.PoolPath, table);
        EXPECT_EQ(r.Rules, (RuleSet{{RuleKind::Apart, {8, 12}}}));
        ASSERT_EQ(r.RuleChanges.size(), 1u);
        EXPECT_NE(r.RuleChanges[0].find("\"Ray, Di\" (\"Ray, Di\" is the name of 2 people"),
                  std::string::npos)
            << r.RuleChanges[0];
    }
}

TEST_F(RestoreTeamSetTest, AnEmptySetGivesEmptyTeams) {
    const TeamState nobody;
    const auto set = TeamSetOf({sample_.PoolPath,
                                sample_.Table,
                                Objective{},
                                TeamSetAim::Balanced,
                                nobody,
                                {},
                                {},
                                sample_.Saved});
    ASSERT_TRUE(set);
    const auto read = ParseTeamSet(TeamSetText(*set));
    ASSERT_TRUE(read);
    const Taken taken = TakeUp(*read, sample_.PoolPath, sample_.Table);
    EXPECT_EQ(taken.teams.TeamCount, 1);
    EXPECT_EQ(taken.teams.TeamSize, 1);
    EXPECT_EQ(taken.teams.TeamGrid.At(0, 0), ProfileRecord{});
    EXPECT_EQ(taken.teams.ParticipantList, std::vector<ProfileRecord>(1));
    EXPECT_EQ(ListingBytes(TeamListing(taken.teams, sample_.PoolPath)),
              ListingBytes(TeamListing(nobody, sample_.PoolPath)));
    EXPECT_FALSE(taken.restored.OtherPool());
    EXPECT_EQ(RestoreMessage(taken.restored), "");
}

// Twins are two people with two numbers: the one in the Available list is not the one
// placed, and the placed take the lowest numbers in team order.
TEST_F(RestoreTeamSetTest, TwinsKeepTheirOwnNumbers) {
    const ProfileRecord twin = test::Person("Wu", "Po");
    const ProfileTable table = {twin, twin, twin};
    TeamState teams;
    ASSERT_TRUE(ShapeTeams(teams, 1, 2, GridFit::Empty));
    teams.TeamGrid.At(0, 1) = twin;
    AddParticipant(teams, twin);
    AddParticipant(teams, twin);
    const std::vector<int> listed = {1, 3};
    const auto set = TeamSetOf({sample_.PoolPath,
                                table,
                                Objective{},
                                TeamSetAim::Balanced,
                                teams,
                                listed,
                                {},
                                sample_.Saved});
    ASSERT_TRUE(set);
    ASSERT_EQ(set->People.size(), 2u);
    EXPECT_TRUE(set->People[0].Placed);
    EXPECT_EQ(set->People[0].Record, 2);
    EXPECT_FALSE(set->People[1].Placed);
    EXPECT_EQ(set->People[1].Record, 1);
}

TEST_F(RestoreTeamSetTest, TeamsOfAnotherPoolAreNotSaved) {
    TeamState teams = sample_.Teams;
    teams.TeamGrid.At(0, 2) = test::Person("Nobody", "Here");
    const auto set = TeamSetOf({sample_.PoolPath,
                                sample_.Table,
                                Objective{},
                                TeamSetAim::Balanced,
                                teams,
                                sample_.Listed,
                                {},
                                sample_.Saved});
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().Message(), sample_.PoolPath +
                                         ": Nobody, Here in team 1 is not in the pool as it was "
                                         "read; reload the pool and save the teams again");
}

} // namespace
} // namespace qc
