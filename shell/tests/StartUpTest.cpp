/*
 * Tests start-up and its helpers: the quotes stripped from a command-line path, the folder the
 * default pool is kept in, and the conversion of a named sibling pool. It also covers the fallback
 * to the default pool when a named one cannot be opened, the question asked before opening a file
 * that does not look like a pool, PrepareMainWindow's fresh state, and how Error::Message joins
 * what was being done, the file and the reason.
 */
#include "shell/StartUp.h"
#include "shell/PoolCommands.h"

#include "session/Primary.h"
#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qc {
namespace {

namespace fs = std::filesystem;

using StartUpTest = test::TempFolder;

TEST(PoolPathFromArgument, OnlyOneEnclosingPairOfQuotesIsRemoved) {
    struct Case {
        const char* argument;
        const char* path;
    } cases[] = {
        {"\"/Pools/Sales.qcp\"", "/Pools/Sales.qcp"},
        {"/Pools/Sales.qcp", "/Pools/Sales.qcp"},
        {"\"/Pools/My \"Best\".qcp\"", "/Pools/My \"Best\".qcp"},
        {"\"/Pools/Sales.qcp", "\"/Pools/Sales.qcp"},
        {"\"", "\""},
        {"\"\"", ""},
    };
    // Only a pair enclosing the whole argument goes: a lone quote, or one at the start alone,
    // stays, and inner quotes survive.
    for (const Case& c : cases)
        EXPECT_EQ(PoolPathFromArgument(c.argument), c.path) << c.argument;
}

TEST_F(StartUpTest, NoArgumentOpensGeneralInTheProgramFolder) {
    Primary p;
    // The temp folder stands as a writable program folder, so General.qcp goes there, no
    // conversion is reported and the splash flag is set.
    auto converted = StartUp(p, {}, dir_.string(), Path("data"));
    ASSERT_TRUE(converted.ok());
    EXPECT_FALSE(*converted);
    EXPECT_EQ(p.Pool.PoolPath, Path("General.qcp"));
    EXPECT_EQ(p.Shell.DefaultPoolFolder, fs::path(Path("General.qcp")).parent_path());
    EXPECT_TRUE(p.Shell.StartupSplash);
}

TEST_F(StartUpTest, UnwritableProgramFolderUsesTheDataFolder) {
    Primary p;
    // The program folder does not exist, so the data folder is used, and created along with its
    // parent.
    ASSERT_TRUE(StartUp(p, {}, Path("no-such-folder"), Path("data/Quorumcraft")).ok());
    EXPECT_EQ(p.Pool.PoolPath, Path("data/Quorumcraft/General.qcp"));
    EXPECT_EQ(p.Shell.DefaultPoolFolder, Path("data/Quorumcraft"));
    EXPECT_TRUE(fs::is_directory(Path("data/Quorumcraft")));
}

TEST_F(StartUpTest, OnlyTheBuildFolderKeepsThePoolBesideTheProgram) {
    fs::create_directories(Path("build/shell"));
    fs::create_directories(Path("usr/bin"));
    fs::create_directory_symlink(Path("build"), Path("link"));
    // The program folder counts as the build folder when both reach the same place: link/shell/ is
    // build/shell through a link and is returned as given, trailing slash included. Another
    // folder, a build folder that no longer exists, or none gives "".
    EXPECT_EQ(ProgramPoolFolder(Path("build/shell"), Path("build/shell")), Path("build/shell"));
    EXPECT_EQ(ProgramPoolFolder(Path("link/shell/"), Path("build/shell")), Path("link/shell/"));
    EXPECT_EQ(ProgramPoolFolder(Path("usr/bin"), Path("build/shell")), "");
    EXPECT_EQ(ProgramPoolFolder(Path("usr/bin"), Path("gone/shell")), "");
    EXPECT_EQ(ProgramPoolFolder(Path("usr/bin"), ""), "");
}

TEST_F(StartUpTest, InstalledProgramUsesTheDataFolderThoughItsFolderIsWritable) {
    fs::create_directory(Path("build"));
    Primary p;
    // The temp folder is writable but is not the build folder, so ProgramPoolFolder gives "" and
    // StartUp falls back to the data folder without writing beside the program.
    ASSERT_TRUE(StartUp(p, {}, ProgramPoolFolder(dir_.string(), Path("build")), Path("data")).ok());
    EXPECT_EQ(p.Pool.PoolPath, Path("data/General.qcp"));
    EXPECT_FALSE(fs::exists(Path("General.qcp")));
}

TEST_F(StartUpTest, NamedSiblingPoolIsConvertedOnce) {
    test::WritePool(Path("Team.cwp"), {test::Person("Smith")});
    Primary p;
    // The quoted argument loses its quotes, and the .cwp is converted to a one-record Team.qcp,
    // while the default pool folder stays the program folder.
    auto converted = StartUp(p, {"\"" + Path("Team.cwp") + "\""}, dir_.string(), {});
    ASSERT_TRUE(converted.ok());
    EXPECT_TRUE(*converted);
    EXPECT_EQ(p.Pool.PoolPath, Path("Team.qcp"));
    EXPECT_EQ(p.Shell.DefaultPoolFolder, fs::path(Path("General.qcp")).parent_path());
    EXPECT_EQ(fs::file_size(Path("Team.qcp")), ProfileRecordSize);

    Primary again;
    // Team.qcp now exists, so the second start opens it and reports no conversion.
    converted = StartUp(again, {Path("Team.cwp")}, dir_.string(), {});
    ASSERT_TRUE(converted.ok());
    EXPECT_FALSE(*converted);
    EXPECT_EQ(again.Pool.PoolPath, Path("Team.qcp"));
}

TEST_F(StartUpTest, MainWindowCreationStartsFromOneTeamOfOne) {
    test::WritePool(Path("Pool.qcp"),
                    {test::Person("Smith", "Ann", "Clerk"), test::Person("Jones")});
    Primary p;
    p.Pool.PoolPath = Path("Pool.qcp");
    // A shape and objective set beforehand, all of which PrepareMainWindow resets.
    p.Teams.TeamCount = 3;
    p.Teams.TeamSize = 4;
    p.Setup.Objective.OnePerson = false;
    p.Setup.Objective.Multiple = true;
    p.Setup.Objective.Structure = {"Clerk"};
    ASSERT_TRUE(PrepareMainWindow(p).ok());
    EXPECT_EQ(p.Teams.TeamCount, 1);
    EXPECT_EQ(p.Teams.TeamSize, 1);
    EXPECT_EQ(p.Teams.TeamGrid.Teams() * p.Teams.TeamGrid.Slots(), 1);
    EXPECT_EQ(p.Pool.ProfileTable.size(), 2u);
    EXPECT_EQ(p.Setup.Available.Count(), 2);
    // With no teams formed, the single slot reads NONE.
    EXPECT_EQ(p.Setup.Controls.Results, "NONE");
    EXPECT_EQ(p.Setup.Controls.TeamChoices, 1);
    EXPECT_EQ(p.Setup.Controls.ObjectiveText, BestEmployeeDescription);
    EXPECT_EQ(p.Setup.Objective, Objective{});
    EXPECT_TRUE(p.Setup.Controls.SelectAll);
}

TEST_F(StartUpTest, EmptyPoolMeansNoWholeRecord) {
    EXPECT_TRUE(PoolIsEmpty(Path("Missing.qcp")));
    // A zero-byte file holds no whole record, so it counts as empty, like a missing one.
    std::ofstream(Path("Empty.qcp")).close();
    EXPECT_TRUE(PoolIsEmpty(Path("Empty.qcp")));
    test::WritePool(Path("One.qcp"), {test::Person("Smith")});
    EXPECT_FALSE(PoolIsEmpty(Path("One.qcp")));
}

// A pool that cannot be opened is not the open pool: the default pool is, and the message
// says both. The caller then tells it and remembers neither among the recent pools.
TEST_F(StartUpTest, APoolThatCannotBeOpenedFallsBackToTheDefaultPool) {
    for (const char* name : {"Folder.cwp", "Folder.qcp"}) {
        const std::string folder = Path(name);
        std::filesystem::create_directory(folder);
        Primary p;
        // Path("") names the temp folder as the program folder, so the fallback is General.qcp
        // there; the error keeps the folder's path as its file.
        const auto started = StartUp(p, {folder}, Path(""), Path("data"));
        ASSERT_FALSE(started.ok()) << name;
        EXPECT_EQ(started.error().file, folder) << name;
        EXPECT_EQ(started.error().Message(),
                  "Could not open the pool " + folder +
                      ": it is a folder, not a file; the default pool General.qcp is open "
                      "instead")
            << name;
        EXPECT_EQ(p.Pool.PoolPath, Path("General.qcp")) << name;
    }
}

// A file named at start-up that holds no profiles is opened only after the user's Yes;
// No opens the default pool instead, with nothing more to tell. The command line tool,
// which cannot ask, opens it (its graft and import refuse such a file themselves).
TEST_F(StartUpTest, AFileThatIsNoPoolIsOpenedOnlyAfterYes) {
    const std::string notes = Path("Notes.qcp");
    std::string text;
    // Plain text cut to exactly two records' size, so the file's length is a whole number of
    // records while its content is prose.
    while (text.size() < 2 * ProfileRecordSize)
        text += "Ring the caterers on Tuesday. ";
    text.resize(2 * ProfileRecordSize);
    test::WriteBytes(notes, text);
    for (const bool yes : {false, true}) {
        std::vector<std::string> asked;
        Primary p;
        const auto started =
            StartUp(p, {notes}, Path(""), Path("data"), [&](const std::string& question) {
                asked.push_back(question);
                return yes;
            });
        // Either answer follows exactly one question, the one QuestionBeforeOpening gives for this
        // file.
        ASSERT_EQ(asked.size(), 1u) << yes;
        EXPECT_EQ(asked[0], *QuestionBeforeOpening(notes));
        EXPECT_NE(asked[0].find("The file " + notes + " does not look like a Quorumcraft pool"),
                  std::string::npos);
        EXPECT_EQ(p.Pool.PoolPath, yes ? notes : Path("General.qcp")) << yes;
        EXPECT_EQ(started.ok(), yes) << yes;
        if (!yes) {
            // No means Declined: the result is not ok and its message is empty, so the caller has
            // nothing to show.
            EXPECT_EQ(started.error().Message(), "");
        }
    }
    Primary p;
    // Without ask, the file is opened unasked and left byte for byte as it was.
    ASSERT_TRUE(StartUp(p, {notes}, Path(""), Path("data")).ok());
    EXPECT_EQ(p.Pool.PoolPath, notes);
    EXPECT_EQ(test::ReadBytes(notes), text);
}

// Reserved level entries, whatever they hold, never make a pool look like something else:
// it opens at start-up without a question, as it is.
TEST_F(StartUpTest, APoolOfAnyReservedLevelsOpensWithoutAQuestion) {
    for (const test::ReservedLevelsPool& c : test::PoolsWithReservedLevels()) {
        const std::string pool = Path(std::string(c.name) + ".qcp");
        test::WritePool(pool, c.records);
        const std::string held = test::ReadBytes(pool);
        std::vector<std::string> asked;
        Primary p;
        const auto started =
            StartUp(p, {pool}, Path(""), Path("data"), [&](const std::string& question) {
                asked.push_back(question);
                // The answer would be No, so any question would send the start-up to the default
                // pool; none may be asked.
                return false;
            });
        EXPECT_TRUE(started.ok()) << c.name;
        EXPECT_EQ(asked, std::vector<std::string>{}) << c.name;
        EXPECT_EQ(p.Pool.PoolPath, pool) << c.name;
        EXPECT_EQ(QuestionBeforeOpening(pool), std::nullopt) << c.name;
        ASSERT_TRUE(PrepareMainWindow(p)) << c.name;
        EXPECT_EQ(p.Pool.ProfileTable, c.records) << c.name;
        // Opening and preparing the window read the records as written and leave the file's bytes
        // unchanged.
        EXPECT_EQ(test::ReadBytes(pool), held) << c.name;
    }
}

// What was being done leads the message; the innermost action wins; silence stays silent.
TEST(ErrorMessage, DoingLeadsTheFileAndReason) {
    struct Case {
        Error error;
        std::string message;
    };
    // Doing("Outer", ...) still yields the inner "Could not read the pool" lead-in, and Doing
    // around Error{} still gives ""; with no file, the lead-in runs straight into the colon.
    const Case cases[] = {
        {Error{"a.qcp", "denied"}, "a.qcp: denied"},
        {Doing("Could not save the profile to", Error{"a.qcp", "denied"}),
         "Could not save the profile to a.qcp: denied"},
        {Doing("Could not do it", Error{"", "no memory"}), "Could not do it: no memory"},
        {Doing("Outer", Doing("Could not read the pool", Error{"a.qcp", "gone"})),
         "Could not read the pool a.qcp: gone"},
        {Doing("Could not save", Error{}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error.Message(), c.message);
}

} // namespace
} // namespace qc
