#include "cli/Arguments.h"
#include "cli/Subcommand.h"
#include "cli/tests/CliRun.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "pool/PoolLock.h"
#include "pool/Records.h"
#include "shell/PoolCommands.h"
#include "shell/StartUp.h"
#include "support/Pools.h"
#include "support/TempFolder.h"

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qc {
namespace {

namespace fs = std::filesystem;

using test::Cli;
using test::kFrom;
using test::Lines;
using test::Member;
using test::Outcome;
using test::Quoted;
using test::SplitLines;

TEST_F(Cli, BestEmployeeByDefault) {
    const std::string pool = Pool({{"Smith", "Anna", "Clerk", 1},
                                   {"Jones", "Bob", "Clerk", 3},
                                   {"Brown", "Carl", "Clerk", 2}},
                                  "Staff.qcp", true);
    const Outcome o = Run({"recommend", pool});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, Lines({"Most Suitable Person", "", kFrom + "Staff.qcp", "", "",
                            "Jones, Bob (Clerk)"}));
}

TEST_F(Cli, FixedTeamsAlongTheSerpentine) {
    const Outcome o = Run({"recommend", Pool(Numbered(4)), "--objective", "fixed:2x2"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, Lines({"Team(s)", "", kFrom + "Staff.qcp", "", "", "Team 1", "", "\tP01",
                            "\tP04", "", "", "Team 2", "", "\tP02", "\tP03"}));
}

TEST_F(Cli, EveryoneWithTwoPlacedByHandLeavesTwoOver) {
    const Outcome o = Run({"recommend", Pool(Numbered(10)), "--objective", "teams:2", "--place",
                           "1:1", "--place=2:2"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
              Lines({"Team(s)", "", kFrom + "Staff.qcp", "", "", "Team 1", "", "\tP01", "\tP04",
                     "\tP05", "\tP08", "", "", "Team 2", "", "\tP02", "\tP03", "\tP06", "\tP07"}));
}

TEST_F(Cli, StructureAndIncludedRecords) {
    const std::string pool = Pool(
        {{"P01", "", "X"}, {"P02", "", "A"}, {"P03", "", "B"}, {"P04", "", "X"}, {"P05", "", "A"}});
    const Outcome o = Run(
        {"recommend", pool, "--objective", "team:3", "--structure", "A,B", "--include", "1,3,2,4"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
              Lines({"Team(s)", "", kFrom + "Staff.qcp", "", "", "P02 (A)", "P03 (B)", "P01 (X)"}));
}

// Every employee placed by amount of teams takes no structure: one given is not silently
// dropped but named on standard error, and the teams are those formed without it.
TEST_F(Cli, AStructureTheObjectiveTakesNoneOfIsWarnedAbout) {
    const std::string pool = Pool(
        {{"P01", "", "X"}, {"P02", "", "A"}, {"P03", "", "B"}, {"P04", "", "X"}, {"P05", "", "A"}});
    const std::string warning = "quorumcraft-cli: warning: --structure is ignored";
    const Outcome plain = Run({"recommend", pool, "--objective", "teams:2"});
    const Outcome given = Run({"recommend", pool, "--objective", "teams:2", "--structure", "A,B"});
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(given.out, plain.out);
    EXPECT_NE(given.err.find(warning), std::string::npos) << given.err;
    EXPECT_EQ(plain.err.find(warning), std::string::npos) << plain.err;
    // Where the structure counts, nothing is said.
    for (const char* objective : {"per-team:2", "fixed:2x2", "team:2", "employee"}) {
        const Outcome o = Run({"recommend", pool, "--objective", objective, "--structure", "A"});
        EXPECT_EQ(o.status, 0) << objective << ": " << o.err;
        EXPECT_EQ(o.err.find(warning), std::string::npos) << objective << ": " << o.err;
    }
}

TEST_F(Cli, ExportsWindows1252WithCrLfAndPrintsUtf8) {
    const std::string pool = Pool({{"Müller", "Zoë", ""}, {"P02", "", ""}});
    const std::string file = Path("Teams.txt");
    const Outcome o = Run({"recommend", pool, "--objective", "per-team:1", "--export", file});
    EXPECT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> lines = {"Team(s)",
                                            "",
                                            kFrom + "Staff.qcp",
                                            "",
                                            "",
                                            "Team 1",
                                            "",
                                            "\tMüller, Zoë",
                                            "",
                                            "",
                                            "Team 2",
                                            "",
                                            "\tP02"};
    EXPECT_EQ(o.out, Lines(lines));
    std::string cp1252 = Lines(lines, "\r\n");
    cp1252.replace(cp1252.find("Müller, Zoë"), std::string("Müller, Zoë").size(),
                   "M\xFCller, Zo\xEB");
    EXPECT_EQ(ReadBytes(file), cp1252);
}

TEST_F(Cli, ConvertsASiblingPoolAndSaysSo) {
    const std::string pool = Pool(Numbered(1), "Team.cwp");
    const Outcome o = Run({"recommend", pool});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "This pool has been converted for Quorumcraft Version 2.6.\n");
    EXPECT_EQ(o.out, Lines({"Most Suitable Person", "", kFrom + "Team.qcp", "", "", "P01"}));
    EXPECT_EQ(ReadBytes(Path("Team.qcp")), ReadBytes(pool));
}

// The export replaces its target whole: aimed at the pool or its attribute files it would
// replace them with the listing.
TEST_F(Cli, RefusesToExportOverThePoolsOwnFiles) {
    const std::string pool = Pool(Numbered(2));
    WriteBytes(Path("Staff.cwa"), "legacy");
    fs::create_symlink(pool, Path("Link.txt"));
    const std::vector<std::string> files = {"Staff.qcp", "Staff.qca", "Staff.cwa"};
    std::vector<std::string> before;
    for (const std::string& name : files)
        before.push_back(ReadBytes(Path(name)));
    for (const char* target : {"Staff.qcp", "Staff.qca", "Staff.cwa", "Link.txt"}) {
        const Outcome o = Run({"recommend", pool, "--export", Path(target)});
        EXPECT_EQ(o.status, 2) << target;
        EXPECT_EQ(o.out, "") << target;
        EXPECT_NE(o.err.find(Path(target) + ": this is the pool"), std::string::npos) << o.err;
        for (std::size_t k = 0; k < files.size(); ++k)
            EXPECT_EQ(ReadBytes(Path(files[k])), before[k]) << target << " " << files[k];
    }
}

// A link to the pool's attribute file before there is one: the export would follow it and
// write the pool's attributes. Every command that writes a file refuses it, and writes
// nothing.
TEST_F(Cli, RefusesToExportThroughALinkToTheAttributeFileNotYetThere) {
    const std::string pool = Pool(Numbered(2));
    fs::remove(Path("Staff.qca"));
    const std::string poolBytes = ReadBytes(pool);
    fs::create_symlink("Staff.qca", Path("out.png"));
    const std::string target = Path("out.png");
    const std::vector<std::vector<std::string>> commands = {
        {"simulate", pool, "--chart", target},
        {"simulate", pool, "--log", target},
        {"export-pool", pool, "--output", target},
        {"recommend", pool, "--export", target},
    };
    for (const auto& command : commands) {
        const Outcome o = Run(command);
        EXPECT_EQ(o.status, 2) << command[0] << " " << command[2];
        EXPECT_EQ(o.out, "") << command[0] << " " << command[2];
        EXPECT_EQ(o.err, "quorumcraft-cli: " + target +
                             ": this is the pool's attribute file Staff.qca, which writing would "
                             "replace; choose another file\n")
            << command[0] << " " << command[2];
        EXPECT_FALSE(fs::exists(Path("Staff.qca"))) << command[0] << " " << command[2];
        EXPECT_EQ(ReadBytes(pool), poolBytes);
    }
}

// Opening a sibling pool writes its converted copy; a command refused for its options
// must not have done that first.
TEST_F(Cli, RefusedOptionsLeaveASiblingPoolUnconverted) {
    const std::string pool = Pool(Numbered(2), "Team.cwp");
    fs::rename(Path("Team.qca"), Path("Team.cwa")); // opening would convert this one too
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate"},
        {"--objective", "teams"},
        {"--objective", "teams:0"},
        {"--objective", "fixed:999x999"},
        {"--place", "0:1"},
        {"--place", "1:0"},
        {"--include", "0"},
        {"--export", Path("Team.qcp")},
        {"--export", pool},
        {"--export", Path("Team.qca")},
        // The rules: a file named that is not there, options that exclude each other, the
        // rules file of the pool the conversion would make.
        {"--rules", Path("Missing.csv")},
        {"--apart-from-teams", Path("Missing.csv")},
        {"--rules", Path("Missing.csv"), "--no-rules"},
        {"--export", Path("Team.rules.csv")},
    };
    for (const auto& options : cases) {
        std::vector<std::string> arguments = {"recommend", pool};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const Outcome o = Run(arguments);
        EXPECT_EQ(o.status, 2) << options.back();
        EXPECT_EQ(o.err.find("has been converted"), std::string::npos) << o.err;
        EXPECT_EQ(Names(), (std::vector<std::string>{"Team.cwa", "Team.cwp", "stderr", "stdout"}))
            << options.back();
    }
}

// Where help is asked for, and whose: a command's own section, or the whole usage text
// (nullptr) when no command is named first.
struct HelpCase {
    std::vector<std::string> arguments;
    const char* command;
};

TEST_F(Cli, HelpPrintsTheUsageOfTheCommandNamedWhereverAnOptionStands) {
    const std::vector<HelpCase> cases = {
        {{"--help"}, nullptr},
        {{"-h"}, nullptr},
        {{"--help", "import"}, nullptr},
        {{"Unknown", "--help"}, nullptr},
        {{"recommend", "--help"}, "recommend"},
        {{"recommend", "Missing.qcp", "--help"}, "recommend"},
        {{"recommend", "--objective", "team:2", "-h", "--export", "Teams.txt"}, "recommend"},
        {{"simulate", "-h"}, "simulate"},
        {{"simulate", "Missing.qcp", "--seed", "1", "--help"}, "simulate"},
        {{"export-pool", "--help"}, "export-pool"},
        {{"export-pool", "Missing.qcp", "--output=Pool.txt", "-h"}, "export-pool"},
        {{"graft", "Missing.qcp", "--help"}, "graft"},
        {{"graft", "Missing.qcp", "Source.qcp", "-h"}, "graft"},
        {{"import", "--help"}, "import"},
        {{"import", "Missing.qcp", "People.csv", "-h"}, "import"},
    };
    // The sections as the tool declares them, so that a command added later is held to
    // the same rule.
    CLI::App root;
    std::vector<std::unique_ptr<cli::Subcommand>> commands;
    const std::vector<CLI::App*> declared = cli::DeclareTool(root, commands);
    for (const CLI::App* command : declared)
        EXPECT_TRUE(std::any_of(
            cases.begin(), cases.end(),
            [command](const HelpCase& c) { return c.command && c.command == command->get_name(); }))
            << command->get_name() << " --help is not tried";
    for (const HelpCase& c : cases) {
        const std::string asked = Lines(c.arguments, " ");
        const Outcome o = Run(c.arguments);
        EXPECT_EQ(o.status, 0) << asked;
        EXPECT_EQ(o.err, "") << asked;
        EXPECT_NE(o.out.find(root.get_footer()), std::string::npos) << asked;
        for (const CLI::App* command : declared) {
            const std::string& section = command->get_description();
            const bool shown = !c.command || c.command == command->get_name();
            EXPECT_EQ(o.out.find(section) != std::string::npos, shown)
                << asked << "\n"
                << command->get_name() << "'s section is " << (shown ? "missing" : "shown too");
        }
        // A command's help opens on its own line of the synopsis.
        const std::string opening = c.command
                                        ? "Usage: quorumcraft-cli " + std::string(c.command) + " "
                                        : "Usage: quorumcraft-cli recommend POOL";
        EXPECT_EQ(o.out.rfind(opening, 0), 0u) << asked << "\n" << o.out.substr(0, 200);
    }
}

struct BadInput {
    const char* name;
    std::vector<std::string> arguments; // after "recommend POOL"
    const char* message;                // part of the message on standard error
};

void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

class CliRefuses : public Cli, public ::testing::WithParamInterface<BadInput> {};

TEST_P(CliRefuses, WithExitTwoAndNothingWritten) {
    const BadInput& c = GetParam();
    std::vector<std::string> arguments = {"recommend", Pool(Numbered(3))};
    if (std::string(c.name) == "MissingPool")
        arguments[1] = Path("Missing.qcp");
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back("--export");
    arguments.push_back(Path("Teams.txt"));
    const Outcome o = Run(arguments);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(Path("Teams.txt")));
}

const BadInput kBadInput[] = {
    {"UnknownOption", {"--frobnicate"}, "Unknown option \"--frobnicate\""},
    {"MalformedObjective", {"--objective", "teams"}, "Malformed objective \"teams\""},
    {"FourDigits", {"--objective", "team:1000"}, "Malformed objective"},
    {"FixedWithoutSize", {"--objective", "fixed:2"}, "Malformed objective"},
    {"NoTeamsDesired", {"--objective", "teams:0"}, "Please enter the amount of teams desired."},
    {"NoPeoplePerTeam",
     {"--objective", "fixed:2x0"},
     "Please enter the amount of employees per team desired."},
    {"NoTeamSize",
     {"--objective", "team:0"},
     "Please enter the amount of employees in this team desired."},
    {"TeamFull",
     {"--objective", "fixed:2x1", "--place", "1:1", "--place", "1:2"},
     "Your desired team is full."},
    {"RecordNotInPool", {"--place", "1:4"}, "The pool holds no record 4."},
    {"RecordPlacedAlready",
     {"--place", "1:1", "--include", "2,1"},
     "Record 1 is no longer in the list."},
    {"TeamNotOffered", {"--objective", "fixed:2x2", "--place", "3:1"}, "There is no team 3"},
    {"TeamZero", {"--objective", "fixed:2x2", "--place", "0:1"}, "There is no team 0"},
    {"MalformedPlacement", {"--place", "1-2"}, "Malformed placement"},
    {"UnknownPosition",
     {"--objective", "team:2", "--structure", "Boss"},
     "The pool has no position \"Boss\""},
    {"MissingPool", {}, "Missing.qcp: No such file or directory"},
    {"OptionWithoutValue", {"--objective"}, "needs a value"},
    {"ShortUnknownOption", {"-x"}, "Unknown option \"-x\""},
    {"HelpAsTheExportFile", {"--export", "-h"}, "The option --export needs a value"},
    {"LongHelpAsAValue", {"--objective", "--help"}, "The option --objective needs a value"},
    {"BeyondTheGridLimit", {"--objective", "fixed:999x999"}, "32767"},
    {"ImproveSecondsAlone", {"--improve-seconds", "1"}, "--improve-seconds needs --improve"},
    {"ImproveForNoTime", {"--improve", "--improve-seconds", "0"}, "Malformed time \"0\""},
    {"ImproveForAges", {"--improve", "--improve-seconds", "1e9"}, "Malformed time"},
    {"ImproveWithAValue", {"--improve=yes"}, "--improve takes no value"},
    {"ImproveTwice", {"--improve", "--improve"}, "--improve is given more than once"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliRefuses, ::testing::ValuesIn(kBadInput),
                         [](const auto& info) { return std::string(info.param.name); });

// A time for the improvement is one number however it is written: a spelling the rule
// takes in one form it takes in the other.
TEST_F(Cli, ImproveSecondsTakesEitherSpellingOfOneNumber) {
    const std::string pool = Pool(Numbered(4));
    for (const char* seconds : {"0.5", "5e-1", "0.000000001", "1e-9", "3600", "3.6e3"}) {
        const Outcome o = Run({"recommend", pool, "--objective", "teams:2", "--improve",
                               "--improve-seconds", seconds});
        EXPECT_EQ(o.status, 0) << seconds << ": " << o.err;
    }
}

// Pools that are no pool files, or more than a pool may hold: refused by name, with no
// abort (134) for want of memory and no wait (124) on a pipe that nobody writes.
struct HostilePool {
    const char* name;
    const char* file; // made hostile, beside a good pool "Staff.qcp"
    const char* kind; // "fifo", "huge" (a sparse terabyte) or "folder"
    const char* reason;
};

void PrintTo(const HostilePool& c, std::ostream* os) {
    *os << c.name;
}

class CliRefusesHostilePool : public Cli, public ::testing::WithParamInterface<HostilePool> {};

TEST_P(CliRefusesHostilePool, WithExitTwoAndNoAbortOrWait) {
    const HostilePool& c = GetParam();
    const std::string good = Pool(Numbered(3));
    const std::string hostile = Path(c.file);
    fs::remove(hostile);
    const std::string kind = c.kind;
    if (kind == "fifo") {
        ASSERT_EQ(::mkfifo(hostile.c_str(), 0600), 0);
    } else if (kind == "folder") {
        ASSERT_TRUE(fs::create_directory(hostile));
    } else {
        WriteBytes(hostile, "");
        if (::truncate(hostile.c_str(), off_t{1} << 40) != 0)
            QC_SKIP_OUTSIDE_CI("this file system cannot hold a sparse file of a terabyte");
    }
    const std::string pool = std::string(c.file).ends_with(".qca") ? good : hostile;
    const Outcome o = Run({"recommend", pool, "--export", Path("Teams.txt")});
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(hostile + ": " + c.reason), std::string::npos) << o.err;
    // The command line opens no other pool instead, and must not say that it did.
    EXPECT_EQ(o.err.find("open instead"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(Path("Teams.txt")));
}

const HostilePool kHostilePools[] = {
    {"FifoPool", "Pipe.qcp", "fifo", "it is not a regular file"},
    {"FifoSiblingPool", "Pipe.cwp", "fifo", "it is not a regular file"},
    {"FifoAttributes", "Staff.qca", "fifo", "it is not a regular file"},
    {"HugePool", "Huge.qcp", "huge", "the pool holds more than 100,000 records"},
    {"HugeSiblingPool", "Huge.cwp", "huge", "the pool holds more than 100,000 records"},
    {"FolderSiblingPool", "Folder.cwp", "folder", "it is a folder"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliRefusesHostilePool, ::testing::ValuesIn(kHostilePools),
                         [](const auto& info) { return std::string(info.param.name); });

// Export targets that are no plain file: a device or a pipe is written as a stream, a
// link is followed and stays a link, a folder or an unread pipe is refused by name; none
// is ever replaced by a regular file, and no run waits for ever.
struct ExportTarget {
    const char* name;
    const char* kind; // "device", "fifo", "link", "dangling" or "folder"
    int status;
    const char* said; // in the error output; "" for none
};

void PrintTo(const ExportTarget& c, std::ostream* os) {
    *os << c.name;
}

class CliExportsTo : public Cli, public ::testing::WithParamInterface<ExportTarget> {};

TEST_P(CliExportsTo, TargetsThatAreNoPlainFile) {
    const ExportTarget& c = GetParam();
    const std::string pool = Pool(Numbered(2));
    const std::string kind = c.kind;
    const std::string real = Path("Real.txt");
    std::string target = Path("Target");
    if (kind == "device") {
        // A node of its own, like /dev/null: a broken build must not destroy the real one.
        if (::mknod(target.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
            QC_SKIP_OUTSIDE_CI("cannot make a device node here");
    } else if (kind == "fifo") {
        ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    } else if (kind == "folder") {
        ASSERT_TRUE(fs::create_directory(target));
    } else {
        if (kind == "link")
            WriteBytes(real, "old");
        fs::create_symlink(real, target);
    }
    const Outcome o = Run({"recommend", pool, "--export", target});
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;

    struct stat st {};
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    if (kind == "device")
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    else if (kind == "fifo")
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    else if (kind == "folder")
        EXPECT_TRUE(S_ISDIR(st.st_mode));
    else {
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(ReadBytes(real).rfind("Most Suitable Person\r\n", 0), 0u) << ReadBytes(real);
    }
}

const ExportTarget kExportTargets[] = {
    {"Device", "device", 0, ""},
    {"PipeNobodyReads", "fifo", 1, "is a pipe that no program is reading from"},
    {"Link", "link", 0, ""},
    {"DanglingLink", "dangling", 0, ""},
    {"Folder", "folder", 1, "is a folder"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliExportsTo, ::testing::ValuesIn(kExportTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// --- export-pool ------------------------------------------------------------------------

const std::string kProfiles = "Profiles from Quorumcraft Pool File ";

TEST_F(Cli, ExportPoolPrintsEveryRecordInFileOrderAsUtf8) {
    const std::string pool =
        Pool({{"Müller", "Zoë", "Clerk"}, {"", "Anna", ""}, {"Adams", "Bob", ""}});
    const Outcome o = Run({"export-pool", pool});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, Lines({"Pool", "", kProfiles + "Staff.qcp", "", "", "\tMüller, Zoë (Clerk)",
                            "\tAnna", "\tAdams, Bob", "", "", "Total Profiles: 3"}));
}

// The file is what the window's Export Pool writes with nobody placed, byte for byte.
TEST_F(Cli, ExportPoolOutputIsTheWindowsExport) {
    const std::string pool = Pool({{"Müller", "Zoë", ""}, {"", "Anna", ""}, {"P03", "", ""}});
    const std::string file = Path("Pool.txt");
    WriteBytes(file, "an older export that is longer than the new one will be, by far");
    const Outcome o = Run({"export-pool", pool, "--output", file});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(ReadBytes(file),
              Lines({"Pool", "", kProfiles + "Staff.qcp", "", "", "\tM\xFCller, Zo\xEB", "\tAnna",
                     "\tP03", "", "", "Total Profiles: 3"},
                    "\r\n"));

    Primary p;
    ASSERT_TRUE(StartUp(p, {pool}, {}, {}).ok());
    ASSERT_TRUE(PrepareMainWindow(p).ok());
    const std::string core = Path("Core.txt");
    ASSERT_TRUE(ExportPool(p, core).ok());
    EXPECT_EQ(ReadBytes(file), ReadBytes(core));
}

// A sibling pool is converted as recommend converts it, for the listing and for a graft;
// a graft's source is read as it is.
TEST_F(Cli, ExportPoolAndGraftConvertASiblingPool) {
    const std::string pool = Pool(Numbered(1), "Team.cwp");
    const Outcome listed = Run({"export-pool", pool});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err, std::string(ConvertedMessage) + "\n");
    EXPECT_EQ(listed.out, Lines({"Pool", "", kProfiles + "Team.qcp", "", "", "\tP01", "", "",
                                 "Total Profiles: 1"}));
    EXPECT_EQ(ReadBytes(Path("Team.qcp")), ReadBytes(pool));

    fs::remove(Path("Team.qcp"));
    const std::string source = Pool({{"Zed", "", ""}}, "Other.cwp");
    const Outcome grafted = Run({"graft", pool, source});
    EXPECT_EQ(grafted.status, 0) << grafted.err;
    EXPECT_EQ(grafted.out, "Added 1 person to Team.qcp.\n");
    EXPECT_FALSE(fs::exists(Path("Other.qcp")));
    EXPECT_EQ(ReadBytes(Path("Team.qcp")), ReadBytes(pool) + ReadBytes(source));
}

// --- graft ------------------------------------------------------------------------------

std::vector<std::string> LastNames(const std::string& pool) {
    std::vector<std::string> names;
    auto records = LoadProfileTable(pool);
    EXPECT_TRUE(records.ok());
    if (records)
        for (const ProfileRecord& r : *records)
            names.push_back(r.LastName.Text());
    return names;
}

TEST_F(Cli, GraftAppendsTheSourceInItsOrder) {
    const std::string pool = Pool(Numbered(5), "Open.qcp");
    const std::string source =
        Pool({{"Zed", "", ""}, {"Amy", "", ""}, {"Max", "", ""}}, "Source.qcp");
    const std::string sourceBytes = ReadBytes(source);
    const Outcome o = Run({"graft", pool, source});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "Added 3 people to Open.qcp.\n");
    EXPECT_EQ(LastNames(pool),
              (std::vector<std::string>{"P01", "P02", "P03", "P04", "P05", "Zed", "Amy", "Max"}));
    EXPECT_EQ(ReadBytes(source), sourceBytes);
}

// The pool under another name would be appended to itself.
TEST_F(Cli, GraftRefusesThePoolItselfUnderAnyName) {
    const std::string pool = Pool(Numbered(2));
    const std::string before = ReadBytes(pool);
    fs::create_symlink(pool, Path("Link.qcp"));
    fs::create_directory(Path("sub"));
    for (const std::string& source : {pool, Path("Link.qcp"), Path("sub/../Staff.qcp")}) {
        const Outcome o = Run({"graft", pool, source});
        EXPECT_EQ(o.status, 2) << source;
        EXPECT_EQ(o.out, "") << source;
        EXPECT_EQ(o.err, std::string("quorumcraft-cli: ") + GraftSelfMessage + "\n") << source;
        EXPECT_EQ(ReadBytes(pool), before) << source;
    }
}

// A source that cannot be read is a failed file operation; the pool stays as it was.
TEST_F(Cli, GraftOfAnUnreadableSourceFailsWithThePoolUnchanged) {
    const std::string pool = Pool(Numbered(2));
    const std::string before = ReadBytes(pool);
    ASSERT_TRUE(fs::create_directory(Path("Folder.qcp")));
    ASSERT_EQ(::mkfifo(Path("Pipe.qcp").c_str(), 0600), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"Missing.qcp", "No such file or directory"},
        {"Folder.qcp", "it is a folder"},
        {"Pipe.qcp", "it is not a regular file"},
    };
    for (const auto& [name, reason] : cases) {
        const Outcome o = Run({"graft", pool, Path(name)});
        EXPECT_EQ(o.status, 1) << name;
        EXPECT_EQ(o.out, "") << name;
        EXPECT_NE(o.err.find(Path(name) + ": " + reason), std::string::npos) << o.err;
        EXPECT_EQ(ReadBytes(pool), before) << name;
    }
}

// --- bad input of the pool commands -----------------------------------------------------

struct BadPoolCommand {
    const char* name;
    // "POOL", "SOURCE", "MISSING" and "OUT" stand for files of the test's folder.
    std::vector<std::string> arguments;
    const char* message; // part of the message on standard error
};

void PrintTo(const BadPoolCommand& c, std::ostream* os) {
    *os << c.name;
}

class CliRefusesPoolCommand : public Cli, public ::testing::WithParamInterface<BadPoolCommand> {};

TEST_P(CliRefusesPoolCommand, WithExitTwoAndNothingWritten) {
    const BadPoolCommand& c = GetParam();
    const std::string pool = Pool(Numbered(2));
    const std::string source = Pool(Numbered(1), "Source.qcp");
    const std::string poolBytes = ReadBytes(pool);
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        const std::map<std::string, std::string> files = {{"POOL", pool},
                                                          {"SOURCE", source},
                                                          {"MISSING", Path("Missing.qcp")},
                                                          {"OUT", Path("Pool.txt")}};
        const auto file = files.find(argument);
        arguments.push_back(file == files.end() ? argument : file->second);
    }
    const Outcome o = Run(arguments);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(Path("Pool.txt")));
    EXPECT_FALSE(fs::exists(Path("Missing.qcp")));
    EXPECT_EQ(ReadBytes(pool), poolBytes);
}

const BadPoolCommand kBadPoolCommands[] = {
    {"UnknownCommand", {"export", "POOL", "--output", "OUT"}, "Unknown command \"export\""},
    {"ExportWithoutPool", {"export-pool"}, "No pool given."},
    {"ExportOfTwoPools", {"export-pool", "POOL", "SOURCE"}, "More than one pool given"},
    {"ExportUnknownOption", {"export-pool", "POOL", "--export", "OUT"}, "Unknown option"},
    {"OutputWithoutValue", {"export-pool", "POOL", "--output"}, "--output needs a value"},
    {"HelpAsTheOutput", {"export-pool", "POOL", "--output", "--help"}, "--output needs a value"},
    {"EmptyOutput", {"export-pool", "POOL", "--output="}, "--output needs a file name"},
    {"OutputTwice",
     {"export-pool", "POOL", "--output", "OUT", "--output=OUT"},
     "--output is given more than once"},
    {"ExportOfAMissingPool",
     {"export-pool", "MISSING", "--output", "OUT"},
     "Missing.qcp: No such file or directory"},
    {"OutputOverThePool", {"export-pool", "POOL", "--output", "POOL"}, "this is the pool"},
    {"GraftWithoutPool", {"graft"}, "No pool given."},
    {"GraftWithoutSource", {"graft", "POOL"}, "No graft source given."},
    {"GraftOfThree", {"graft", "POOL", "SOURCE", "OUT"}, "Too many arguments"},
    {"GraftWithAnOption", {"graft", "POOL", "SOURCE", "--output=OUT"}, "Unknown option"},
    {"GraftOntoAMissingPool", {"graft", "MISSING", "SOURCE"}, "Missing.qcp: No such file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliRefusesPoolCommand, ::testing::ValuesIn(kBadPoolCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// --- improve ----------------------------------------------------------------------------

// Twelve people whose levels differ on every attribute, so that the greedy pass leaves
// something to gain; the attributes as a new pool has them.
std::string VariedPool(const std::string& path) {
    std::vector<ProfileRecord> records;
    for (int k = 0; k < 12; ++k) {
        ProfileRecord r = test::Person("P" + std::to_string(10 + k), "", k % 3 ? "Clerk" : "Boss");
        for (int a = 0; a < AttributeCount; ++a) {
            r.OwnLevels[a] = static_cast<std::int16_t>((7 * k + 3 * a + k * a) % 9);
            r.CompatLevels[a] = static_cast<std::int16_t>((5 * k + a * a + 2 * k * a) % 9 - 3);
        }
        records.push_back(r);
    }
    test::WritePool(path, records);
    EXPECT_TRUE(WriteAttributeFile(AttributePath(path), DefaultAttributeSet()).ok());
    return path;
}

TEST_F(Cli, ImproveRaisesTheExpectedGainAndKeepsThePeoplePlacedByHand) {
    const std::string pool = VariedPool(Path("Staff.qcp"));
    const std::vector<std::string> options = {"--objective", "fixed:4x3", "--structure",
                                              "Boss",        "--place",   "2:1"};
    std::vector<std::string> greedy = {"recommend", pool};
    greedy.insert(greedy.end(), options.begin(), options.end());
    std::vector<std::string> improved = greedy;
    improved.push_back("--improve");

    const Outcome before = Run(greedy);
    const Outcome after = Run(improved);
    ASSERT_EQ(after.status, 0) << after.err;
    std::smatch gains;
    ASSERT_TRUE(std::regex_match(after.err, gains,
                                 std::regex("Improved the expected gain from ([+-]?[0-9.]+)% to "
                                            "([+-]?[0-9]+(?:\\.[0-9])?)%\\. These are the best "
                                            "teams possible under the rules\\.\n")))
        << after.err;
    EXPECT_GT(std::stod(gains[2]), std::stod(gains[1]));
    EXPECT_NE(after.out, before.out);
    // P10 was placed in team 2 by hand and stays its first member.
    EXPECT_NE(after.out.find("Team 2\n\n\tP10 (Boss)\n"), std::string::npos) << after.out;
    EXPECT_EQ(Run(improved).out, after.out) << "the same input gives the same teams";

    std::vector<std::string> simulate = improved;
    simulate[0] = "simulate";
    simulate.insert(simulate.end(), {"--seed", "5", "--improve-seconds", "0.5"});
    const Outcome played = Run(simulate);
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.err, after.err);
    EXPECT_EQ(played.out.rfind("Last Name, First Name (Position)\t", 0), 0u) << played.out;
}

// --- simulate ---------------------------------------------------------------------------

const std::string kReportHeader = "Last Name, First Name (Position)\tQuorumcraft Points\t\t"
                                  "Baseline Points\t\tGains/Loss for Your Recommendation";

// A member's figures: points, baseline and gain, as the report lines them up.
const std::regex kFigures(R"(\t\t\t\t-?[0-9]+\t\t\t-?[0-9]+\t\t\t([+-]?[0-9]+|INFINITE)%)");

std::vector<Member> ThreeClerks() {
    return {
        {"Smith", "Anna", "Clerk", 1}, {"Jones", "Bob", "Clerk", 3}, {"Brown", "Carl", "Clerk", 2}};
}

// The largest seed is taken too.
TEST_F(Cli, SimulateWithASeedPlaysTheSameRunEveryTime) {
    const std::string pool = Pool(ThreeClerks(), "Staff.qcp", true);
    const auto run = [&](const char* seed, const char* log) {
        const Outcome o =
            Run({"simulate", pool, "--objective", "teams:1", "--seed", seed, "--log", Path(log)});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        return std::pair(o.out, ReadBytes(Path(log)));
    };
    const auto first = run("18446744073709551615", "First.log");
    EXPECT_EQ(run("18446744073709551615", "Second.log"), first);
    EXPECT_NE(run("7", "Other.log").second, first.second);
}

TEST_F(Cli, SimulateReportsTheBestEmployee) {
    const Outcome o = Run({"simulate", Pool(ThreeClerks(), "Staff.qcp", true), "--seed", "1"});
    EXPECT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> lines = SplitLines(o.out);
    ASSERT_EQ(lines.size(), 6u) << o.out;
    EXPECT_EQ(lines[0], kReportHeader);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Jones, Bob (Clerk)");
    EXPECT_TRUE(std::regex_match(lines[4], kFigures)) << lines[4];
    EXPECT_EQ(lines[5], ""); // the report ends with one line break
}

// The log is saved as the window saves it, its CR LF turned into "\n": no break after the
// last line when the grid's last slot is taken, one when it is empty. With nobody included
// only the person placed by hand plays, and alone in a team answers requirements only.
struct LogCase {
    const char* name;
    std::vector<std::string> arguments; // after "simulate POOL"
    std::vector<std::string> members;   // the report's people, in team-then-slot order
    bool endsWithBreak;
};

void PrintTo(const LogCase& c, std::ostream* os) {
    *os << c.name;
}

class CliSimulates : public Cli, public ::testing::WithParamInterface<LogCase> {};

TEST_P(CliSimulates, AndSavesTheLog) {
    const LogCase& c = GetParam();
    std::vector<std::string> arguments = {"simulate", Pool(Numbered(4)), "--seed",
                                          "5",        "--log",           Path("Events.log")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Outcome o = Run(arguments);
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> members;
    for (const std::string& line : SplitLines(o.out))
        if (line.starts_with("P0"))
            members.push_back(line);
    EXPECT_EQ(members, c.members) << o.out;

    const std::string log = ReadBytes(Path("Events.log"));
    EXPECT_EQ(log.find('\r'), std::string::npos);
    EXPECT_EQ(log.ends_with('\n'), c.endsWithBreak);
    std::vector<std::string> lines = SplitLines(log);
    if (c.endsWithBreak)
        lines.pop_back();
    EXPECT_EQ(lines.size(), 1000 * c.members.size());
    for (const std::string& line : lines) {
        const bool ofAMember = std::any_of(c.members.begin(), c.members.end(), [&](auto& m) {
            return line.ends_with(" required of " + m) ||
                   line.find(" effected on " + m) != std::string::npos;
        });
        ASSERT_TRUE(ofAMember) << line;
    }
}

const LogCase kLogCases[] = {
    {"LastSlotTaken", {}, {"P01"}, false},
    {"OnlyTheHandPlacement",
     {"--objective", "fixed:2x2", "--place", "1:3", "--include", "none"},
     {"P03"},
     true},
    {"PairWithTheLastSlotTaken",
     {"--objective", "fixed:1x2", "--include", "2,4"},
     {"P02", "P04"},
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliSimulates, ::testing::ValuesIn(kLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadSimulation {
    const char* name;
    std::vector<std::string> arguments; // after "simulate POOL"; "POOL" stands for the pool
    std::string message;                // the whole message on standard error, "POOL" as above
    bool undefined = false;             // every attribute of the pool is "UNDEFINED"
};

void PrintTo(const BadSimulation& c, std::ostream* os) {
    *os << c.name;
}

class CliRefusesSimulation : public Cli, public ::testing::WithParamInterface<BadSimulation> {};

TEST_P(CliRefusesSimulation, WithExitTwoAndNothingWritten) {
    const BadSimulation& c = GetParam();
    const std::string pool = Pool(Numbered(2));
    if (c.undefined) {
        AttributeTable attributes = DefaultAttributeSet();
        for (AttributeRecord& a : attributes)
            a.Name.Store("UNDEFINED");
        ASSERT_TRUE(WriteAttributeFile(AttributePath(pool), attributes).ok());
    }
    const std::string poolBytes = ReadBytes(pool);
    std::vector<std::string> arguments = {"simulate", pool};
    for (const std::string& argument : c.arguments)
        arguments.push_back(argument == "POOL" ? pool : argument);
    if (std::find(arguments.begin(), arguments.end(), "--log") == arguments.end()) {
        arguments.push_back("--log");
        arguments.push_back(Path("Events.log"));
    }
    const Outcome o = Run(arguments);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    std::string message = c.message;
    if (message.starts_with("POOL"))
        message.replace(0, 4, pool);
    EXPECT_EQ(o.err, "quorumcraft-cli: " + message + "\n");
    EXPECT_FALSE(fs::exists(Path("Events.log")));
    EXPECT_EQ(ReadBytes(pool), poolBytes);
}

const std::string kSeedRule = "\": use a whole number from 0 to 18446744073709551615.";

const BadSimulation kBadSimulations[] = {
    {"SeedOfLetters", {"--seed", "abc"}, "Malformed seed \"abc" + kSeedRule},
    {"NegativeSeed", {"--seed=-1"}, "Malformed seed \"-1" + kSeedRule},
    {"SeedBeyond64Bits",
     {"--seed", "18446744073709551616"},
     "Malformed seed \"18446744073709551616" + kSeedRule},
    {"EmptySeed", {"--seed="}, "Malformed seed \"" + kSeedRule},
    {"NobodyPlaced", {"--include", "none"}, "Nobody is placed: there is nothing to simulate."},
    {"NoDefinedAttribute", {}, "Define at least one attribute before simulating.", true},
    {"LogOntoThePool",
     {"--log", "POOL"},
     "POOL: this is the pool file Staff.qcp, which writing would replace; choose another file"},
    {"ExportIsRecommendsOption", {"--export", "Teams.txt"}, "Unknown option \"--export\"."},
    {"ChartOfAnUnknownKind",
     {"--chart", "Gains.txt"},
     "Gains.txt: a chart is saved as a PNG (.png) or SVG (.svg) image"},
    {"ChartWithoutAName", {"--chart="}, "The option --chart needs a file name."},
    // The chart would replace the log just written, under any spelling of the one file.
    {"LogAndChartOnOneFile",
     {"--log", "Gains.svg", "--chart", "Gains.svg"},
     "Gains.svg: --log and --chart name this one file; give each a file of its own"},
    {"LogAndChartOnOneFileSpelledTwoWays",
     {"--chart", "./Gains.svg", "--log", "Gains.svg"},
     "./Gains.svg: --log and --chart name this one file; give each a file of its own"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliRefusesSimulation, ::testing::ValuesIn(kBadSimulations),
                         [](const auto& info) { return std::string(info.param.name); });

// A log that cannot be saved is a failed file operation, and nothing is printed.
TEST_F(Cli, SimulateFailsWhenTheLogCannotBeSaved) {
    ASSERT_TRUE(fs::create_directory(Path("Events.log")));
    const Outcome o =
        Run({"simulate", Pool(Numbered(1)), "--seed", "1", "--log", Path("Events.log")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("Could not save the event log to " + Path("Events.log") + ": is a folder"),
              std::string::npos)
        << o.err;
    EXPECT_TRUE(fs::is_directory(Path("Events.log")));
}

// The chart is drawn without a display: the tool starts its toolkit off screen when
// nobody chose a platform, whatever the session around it has.
class CliCharts : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            if (const char* value = std::getenv(name))
                saved_[name] = value;
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
        Cli::TearDown();
    }

private:
    std::map<std::string, std::string> saved_;
};

TEST_F(CliCharts, SimulateDrawsTheChartAsTheSuffixSays) {
    const std::string pool = Pool(Numbered(4), "Staff.qcp", true);
    const std::vector<std::string> run = {"simulate", pool,     "--objective",
                                          "teams:2",  "--seed", "3"};
    const Outcome plain = Run(run);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const struct {
        const char* name;
        std::string head; // the picture format's signature
    } cases[] = {{"Gains.svg", "<?xml"}, {"Gains.PNG", "\x89PNG\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = run;
        arguments.insert(arguments.end(), {"--chart", Path(c.name)});
        const Outcome o = Run(arguments);
#if QC_CLI_DRAWS_CHARTS
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.out, plain.out);
        const std::string picture = ReadBytes(Path(c.name));
        EXPECT_TRUE(picture.starts_with(c.head));
        if (c.head == "<?xml") {
            EXPECT_NE(picture.find(">Team 1</text>"), std::string::npos);
            EXPECT_NE(picture.find(">Team 2</text>"), std::string::npos);
            EXPECT_EQ(picture.find(">Team 3</text>"), std::string::npos);
        }
#else
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "quorumcraft-cli: Could not save the chart to " + Path(c.name) +
                             ": this build of the tool cannot draw charts\n");
        EXPECT_FALSE(fs::exists(Path(c.name)));
#endif
    }
}

// A chart that cannot be saved is a failed file operation, and what stood there stays.
TEST_F(CliCharts, SimulateFailsWhenTheChartCannotBeSaved) {
    ASSERT_TRUE(fs::create_directory(Path("Gains.svg")));
    const Outcome o =
        Run({"simulate", Pool(Numbered(1)), "--seed", "1", "--chart", Path("Gains.svg")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(
        o.err.find("quorumcraft-cli: Could not save the chart to " + Path("Gains.svg") + ": "),
        std::string::npos)
        << o.err;
    EXPECT_TRUE(fs::is_directory(Path("Gains.svg")));
}

// Away from its drawing program, the tool fails the chart as a file it could not write; a
// program of that name in the working folder or on PATH is never run in its place.
TEST_F(CliCharts, ChartWithoutItsDrawingProgramFailsAndRunsNoOther) {
    const std::string pool = Pool(Numbered(1));
    fs::create_directory(Path("bin"));
    fs::copy_file(QC_CLI_PATH, Path("bin/quorumcraft-cli"));
    WriteBytes(Path("quorumcraft-chart"), "#!/bin/sh\ntouch " + Quoted(Path("decoy-ran")) + "\n");
    fs::permissions(Path("quorumcraft-chart"), fs::perms::owner_all);
    const std::string command = "cd " + Quoted(Path("")) + " && PATH=" + Quoted(Path("")) +
                                ":\"$PATH\" timeout 120 " + Quoted(Path("bin/quorumcraft-cli")) +
                                " simulate " + Quoted(pool) + " --seed 1 --chart " +
                                Quoted(Path("Gains.svg")) + " 2>" + Quoted(Path("stderr"));
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    const std::string reason = QC_CLI_DRAWS_CHARTS
                                   ? "the chart drawing program " + Path("bin/") +
                                         "../libexec/quorumcraft/quorumcraft-chart could not be "
                                         "started: No such file or directory"
                                   : "this build of the tool cannot draw charts";
    EXPECT_EQ(ReadBytes(Path("stderr")), "quorumcraft-cli: Could not save the chart to " +
                                             Path("Gains.svg") + ": " + reason + "\n");
    EXPECT_FALSE(fs::exists(Path("decoy-ran")));
    EXPECT_FALSE(fs::exists(Path("Gains.svg")));
}

// The tool starts without Qt: only --chart runs the program that draws with it.
TEST_F(Cli, LinksNoQtLibrary) {
    ASSERT_EQ(std::system(("ldd " + Quoted(QC_CLI_PATH) + " >" + Quoted(Path("ldd"))).c_str()), 0);
    const std::string libraries = ReadBytes(Path("ldd"));
    EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries; // a list was read
    EXPECT_EQ(libraries.find("libQt"), std::string::npos) << libraries;
}

// --- CSV ----------------------------------------------------------------------------------

const std::string kBom = "\xEF\xBB\xBF";

TEST_F(Cli, ImportAddsThePeopleOfACsvFileAndSaysHowMany) {
    const std::string pool = Pool(Numbered(2));
    WriteBytes(Path("people.csv"), "Last Name;First Name;Creative\r\nZed;Al;3\r\nAmy;;None\r\n"
                                   "Max;Bo;Slight(ly)\r\n");
    const Outcome o = Run({"import", pool, Path("people.csv")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "Added 3 people to Staff.qcp.\n");
    EXPECT_EQ(LastNames(pool), (std::vector<std::string>{"P01", "P02", "Zed", "Amy", "Max"}));
    EXPECT_EQ((*LoadProfileTable(pool))[4].OwnLevels[0], 1);
}

// A pool with a second name would be split by the rewrite, and writers under the other
// name would not wait: import and graft fail, leave both names one file, and say why.
TEST_F(Cli, ImportAndGraftLeaveAPoolWithASecondNameAsItWas) {
    const std::string pool = Pool(Numbered(2));
    ASSERT_EQ(::link(pool.c_str(), Path("Other.qcp").c_str()), 0);
    const std::string source = Pool(Numbered(1), "Source.qcp");
    WriteBytes(Path("people.csv"), "Last Name\r\nZed\r\n");
    const std::string before = ReadBytes(pool);
    for (const auto& command : {std::vector<std::string>{"import", pool, Path("people.csv")},
                                std::vector<std::string>{"graft", pool, source}}) {
        const Outcome o = Run(command);
        EXPECT_EQ(o.status, 1) << command[0];
        EXPECT_EQ(o.out, "") << command[0];
        EXPECT_NE(o.err.find(pool + ": the file has 2 names (hard links)"), std::string::npos)
            << o.err;
        EXPECT_EQ(ReadBytes(pool), before) << command[0];
        EXPECT_TRUE(fs::equivalent(pool, Path("Other.qcp"))) << command[0];
    }
}

// Refused input exits 2, a file operation that fails exits 1; the pool stays as it was.
TEST_F(Cli, ImportThatCannotBeDoneLeavesThePoolUnchanged) {
    const std::string pool = Pool(Numbered(2));
    const std::string before = ReadBytes(pool);
    WriteBytes(Path("bad.csv"), "Last Name,Creative\nZed,3\nAmy,70000\n");
    ASSERT_TRUE(fs::create_directory(Path("Folder.csv")));
    const struct {
        const char* file;
        int status;
        std::string message;
    } cases[] = {
        {"bad.csv", 2,
         "quorumcraft-cli: Could not import people from " + Path("bad.csv") +
             ": Row 3, column \"Creative\": \"70000\" is beyond any level a pool can hold "
             "(-32768 to 32767).\n"},
        {"Missing.csv", 1,
         "quorumcraft-cli: Could not read the file " + Path("Missing.csv") +
             ": No such file or directory\n"},
        {"Folder.csv", 1,
         "quorumcraft-cli: Could not read the file " + Path("Folder.csv") +
             ": it is a folder, not a file\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = Run({"import", pool, Path(c.file)});
        EXPECT_EQ(o.status, c.status) << c.file;
        EXPECT_EQ(o.out, "") << c.file;
        EXPECT_EQ(o.err, c.message) << c.file;
        EXPECT_EQ(ReadBytes(pool), before) << c.file;
    }
}

// A pool the user may not write is refused before anything is read, and keeps its people.
TEST_F(Cli, ImportIntoAReadOnlyPoolIsRefusedWithThePoolUnchanged) {
    const std::string pool = Pool(Numbered(2));
    const std::string before = ReadBytes(pool);
    WriteBytes(Path("people.csv"), "Last Name\nZed\n");
    if (!test::LockFile(pool))
        QC_SKIP_OUTSIDE_CI("a file cannot be locked against its owner here");
    const Outcome o = Run({"import", pool, Path("people.csv")});
    test::UnlockFile(pool);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "quorumcraft-cli: Could not import people into " + pool +
                         ": the file is read-only\n");
    EXPECT_EQ(ReadBytes(pool), before);
}

// What is not a pool to add people to, named by mistake (the arguments swapped, a text
// file, a torn pool, the attribute file as the source, a read-only pool): refused as
// input before anything is written, every file in the folder byte for byte as it was.
TEST_F(Cli, ImportAndGraftRefuseWhatIsNoPoolAndWriteNothing) {
    const std::string pool = Pool(Numbered(2));
    WriteBytes(Path("people.csv"), "Last Name,First Name\nZed,Al\n");
    std::string text;
    while (text.size() < 13'893)
        text += "Minutes of the meeting, " + std::to_string(text.size()) + "\n";
    text.resize(13'893);
    WriteBytes(Path("minutes.txt"), text);
    WriteBytes(Path("notes.qcp"), "call Anna\n");
    WriteBytes(Path("letter.qcp"), text.substr(0, ProfileRecordSize));
    WriteBytes(Path("Torn.qcp"), ReadBytes(pool) + "cut");
    const std::string readOnly = Pool(Numbered(1), "ReadOnly.qcp");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const std::string notAPool = ": this is not a Quorumcraft pool: it holds ";
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"import", Path("people.csv"), pool},
         "Could not import people into " + Path("people.csv") + notAPool + "28 bytes"},
        {{"graft", Path("people.csv"), pool},
         "Could not graft " + Path("people.csv") + notAPool + "28 bytes"},
        {{"import", Path("minutes.txt"), Path("people.csv")},
         "Could not import people into " + Path("minutes.txt") +
             ": this does not look like a Quorumcraft pool: it ends in 229 bytes"},
        {{"import", Path("notes.qcp"), Path("people.csv")},
         "Could not import people into " + Path("notes.qcp") + notAPool + "10 bytes"},
        {{"import", Path("letter.qcp"), Path("people.csv")},
         "Could not import people into " + Path("letter.qcp") +
             ": this does not look like a Quorumcraft pool: what it holds is no list of profiles"},
        {{"graft", pool, Path("letter.qcp")},
         "Could not graft " + Path("letter.qcp") +
             ": this does not look like a Quorumcraft pool: what it holds is no list of profiles"},
        {{"graft", Path("Torn.qcp"), pool},
         "Could not graft " + Path("Torn.qcp") + ": this does not look like a Quorumcraft pool"},
        {{"graft", pool, Path("Torn.qcp")},
         "Could not graft " + Path("Torn.qcp") + ": this does not look like a Quorumcraft pool"},
        {{"graft", pool, AttributePath(pool)},
         "Could not graft " + AttributePath(pool) +
             ": this is the pool's attribute file, not a pool"},
        {{"import", readOnly, Path("people.csv")},
         "Could not import people into " + readOnly + ": the file is read-only"},
        {{"graft", readOnly, pool}, "Could not graft " + readOnly + ": the file is read-only"},
    };
    std::map<std::string, std::string> before;
    for (const std::string& name : Names())
        before[name] = ReadBytes(Path(name));
    for (const auto& c : cases) {
        const Outcome o = Run(c.arguments);
        const std::string what = c.arguments[0] + " " + c.arguments[1] + " " + c.arguments[2];
        EXPECT_EQ(o.status, 2) << what << ": " << o.err;
        EXPECT_EQ(o.out, "") << what;
        EXPECT_EQ(o.err.rfind("quorumcraft-cli: " + c.message, 0), 0u) << what << ": " << o.err;
        std::map<std::string, std::string> now;
        for (const std::string& name : Names())
            if (name != "stdout" && name != "stderr")
                now[name] = ReadBytes(Path(name));
        EXPECT_EQ(now, before) << what;
    }
    ::chmod(readOnly.c_str(), 0644);
}

// Reserved level entries hold whatever a later version or another program put there: the
// pool is a pool, as pool to add to and as graft source, and its records stay as they were.
TEST_F(Cli, ImportAndGraftTakePoolsWhateverTheirReservedLevels) {
    WriteBytes(Path("one.csv"), "Last Name,First Name\nZed,Al\n");
    const std::string plain = Pool(Numbered(1), "Plain.qcp");
    for (const test::ReservedLevelsPool& c : test::PoolsWithReservedLevels()) {
        const std::string pool = Pool({}, "Reserved.qcp");
        test::WritePool(pool, c.records);
        const std::string held = ReadBytes(pool);
        const std::size_t count = c.records.size();

        const Outcome imported = Run({"import", pool, Path("one.csv")});
        EXPECT_EQ(imported.status, 0) << c.name << ": " << imported.err;
        EXPECT_EQ(imported.out, "Added 1 person to Reserved.qcp.\n") << c.name;
        EXPECT_EQ(ReadBytes(pool).substr(0, held.size()), held) << c.name;
        EXPECT_EQ(*RecordCount(pool), static_cast<int>(count) + 1) << c.name;

        const Outcome into = Run({"graft", pool, plain});
        EXPECT_EQ(into.status, 0) << c.name << ": " << into.err;
        EXPECT_EQ(ReadBytes(pool).substr(0, held.size()), held) << c.name;

        test::WritePool(pool, c.records);
        const std::string target = Pool(Numbered(1), "Target.qcp");
        const std::string before = ReadBytes(target);
        const Outcome from = Run({"graft", target, pool});
        EXPECT_EQ(from.status, 0) << c.name << ": " << from.err;
        EXPECT_EQ(from.out, "Added " + std::to_string(count) +
                                (count == 1 ? " person" : " people") + " to Target.qcp.\n")
            << c.name;
        EXPECT_EQ(ReadBytes(target), before + held) << c.name;
    }
}

// Commands that add to one pool, started at once and again: every person any of them said
// it added is in the pool, both succeed, and nothing else arrives.
TEST_F(Cli, ConcurrentImportsAndGraftsLoseNobody) {
    const std::string pool = Path("Big.qcp");
    const std::string source = Path("Source.qcp");
    std::vector<ProfileRecord> grafted;
    for (int i = 0; i < 20; ++i)
        grafted.push_back(test::Person("Grafted", std::to_string(i)));
    test::WritePool(source, grafted);
    for (const char* name : {"a.csv", "b.csv"}) {
        std::string csv = "Last Name,First Name\n";
        for (int i = 0; i < 19; ++i)
            csv += std::string(name, 1) + "-csv," + std::to_string(i) + "\n";
        WriteBytes(Path(name), csv);
    }
    struct Writer {
        const char* command;
        std::string file;
        const char* arrives; // the last name of those it adds
        int count;
    };
    const Writer importA{"import", Path("a.csv"), "a-csv", 19};
    const Writer importB{"import", Path("b.csv"), "b-csv", 19};
    const Writer graft{"graft", source, "Grafted", 20};
    const std::pair<Writer, Writer> pairs[] = {{importA, importB}, {importB, graft}};
    for (const auto& [first, second] : pairs) {
        const std::string what = std::string(first.command) + "+" + second.command;
        for (int round = 0; round < 4; ++round) {
            test::WriteLargePool(pool, 3000);
            std::string script;
            int k = 0;
            for (const Writer* w : {&first, &second}) {
                const std::string n = std::to_string(k++);
                script += "timeout 120 " + Quoted(QC_CLI_PATH) + " " + w->command + " " +
                          Quoted(pool) + " " + Quoted(w->file) + " >" + Quoted(Path("out" + n)) +
                          " 2>&1; echo $? >" + Quoted(Path("status" + n)) + " &\n";
            }
            script += "wait\n";
            ASSERT_EQ(std::system(("bash -c " + Quoted(script)).c_str()), 0);
            EXPECT_EQ(ReadBytes(Path("status0")), "0\n") << what << " round " << round;
            EXPECT_EQ(ReadBytes(Path("status1")), "0\n") << what << " round " << round;
            EXPECT_EQ(ReadBytes(Path("out0")),
                      "Added " + std::to_string(first.count) + " people to Big.qcp.\n");
            EXPECT_EQ(ReadBytes(Path("out1")),
                      "Added " + std::to_string(second.count) + " people to Big.qcp.\n");
            auto table = LoadProfileTable(pool);
            ASSERT_TRUE(table.ok());
            std::map<std::string, int> arrived;
            for (const ProfileRecord& r : *table)
                ++arrived[r.LastName.Text()];
            EXPECT_EQ(table->size(), std::size_t(3000 + first.count + second.count))
                << what << " round " << round;
            EXPECT_EQ(arrived[first.arrives], first.count) << what << " round " << round;
            EXPECT_EQ(arrived[second.arrives], second.count) << what << " round " << round;
        }
    }
}

// Starts the tool on `arguments` without waiting for it, its standard output and error to
// the files named; the process is the tool's own.
pid_t Start(const std::vector<std::string>& arguments, const std::string& out,
            const std::string& err) {
    std::vector<std::string> words = {QC_CLI_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const pid_t child = ::fork();
    if (child == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0)
            ::_exit(126);
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// Whether the process has ended, without collecting it.
bool Ended(pid_t child) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child;
}

// Whether the process has the file open: a writer that waits for the lock holds its lock
// file open.
bool HasOpen(pid_t process, const std::string& file) {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", error))
        if (fs::read_symlink(fd.path(), error) == file)
            return true;
    return false;
}

// Writers started together while another program holds the pool and replaces it again and
// again (as a long graft of its own would): each waits for its turn before it reads the
// pool, then adds its people and exits 0. A writer that read the pool before it waited
// would find it changed under it and give up.
TEST_F(Cli, WritersStartedTogetherEachWaitTheirTurn) {
    const std::string pool = Path("Busy.qcp");
    test::WriteLargePool(pool, 500);
    const std::string spare = Path("Spare.qcp");
    WriteBytes(spare, ReadBytes(pool));
    struct Writer {
        const char* command;
        std::string file;
        std::string arrives; // the last name of those it adds
        int count;
    };
    std::vector<Writer> writers;
    for (int k = 0; k < 2; ++k) {
        const std::string name = "Csv" + std::to_string(k);
        std::string csv = "Last Name,First Name\n";
        for (int i = 0; i < 4 + k; ++i)
            csv += name + "," + std::to_string(i) + "\n";
        WriteBytes(Path(name + ".csv"), csv);
        writers.push_back({"import", Path(name + ".csv"), name, 4 + k});
        const std::string graft = "Graft" + std::to_string(k);
        std::vector<ProfileRecord> people;
        for (int i = 0; i < 5 + k; ++i)
            people.push_back(test::Person(graft, std::to_string(i)));
        test::WritePool(Path(graft + ".qcp"), people);
        writers.push_back({"graft", Path(graft + ".qcp"), graft, 5 + k});
    }
    std::vector<pid_t> children;
    {
        auto held = PoolLock::Acquire(pool);
        ASSERT_TRUE(held.ok()) << held.error().Message();
        for (std::size_t k = 0; k < writers.size(); ++k)
            children.push_back(Start({writers[k].command, pool, writers[k].file},
                                     Path("out" + std::to_string(k)),
                                     Path("err" + std::to_string(k))));
        // The pool is replaced by an equal copy, again and again, until every writer waits
        // for the lock or has given up.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            const bool allThere = std::all_of(children.begin(), children.end(), [&](pid_t c) {
                return Ended(c) || HasOpen(c, held->LockPath());
            });
            if (allThere || std::chrono::steady_clock::now() > until)
                break;
            for (int k = 0; k < 5; ++k) {
                ASSERT_EQ(::rename(pool.c_str(), Path("Held.qcp").c_str()), 0);
                ASSERT_EQ(::rename(spare.c_str(), pool.c_str()), 0);
                ASSERT_EQ(::rename(Path("Held.qcp").c_str(), spare.c_str()), 0);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
    }
    int total = 500;
    for (std::size_t k = 0; k < writers.size(); ++k) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!Ended(children[k]) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!Ended(children[k]))
            ::kill(children[k], SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(children[k], &status, 0), children[k]);
        const std::string n = std::to_string(k);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << writers[k].command << " " << n << ": " << ReadBytes(Path("err" + n));
        EXPECT_EQ(ReadBytes(Path("out" + n)),
                  "Added " + std::to_string(writers[k].count) + " people to Busy.qcp.\n");
        EXPECT_EQ(ReadBytes(Path("err" + n)), "");
        total += writers[k].count;
    }
    auto table = LoadProfileTable(pool);
    ASSERT_TRUE(table.ok());
    std::map<std::string, int> arrived;
    for (const ProfileRecord& r : *table)
        ++arrived[r.LastName.Text()];
    EXPECT_EQ(table->size(), static_cast<std::size_t>(total));
    for (const Writer& w : writers)
        EXPECT_EQ(arrived[w.arrives], w.count) << w.arrives;
    EXPECT_FALSE(fs::exists(PoolLockPath(pool))) << "the lock file goes with the last writer";
}

// Once the people are in the pool, a closing message that cannot be written (a full
// device, a closed standard output) is a warning, and the command succeeded: a script
// that took it for a failure and ran it again would add them twice. Where nothing was
// changed, it stays a failure.
TEST_F(Cli, AMessageThatCannotBeWrittenAfterThePeopleAreInIsAWarning) {
    WriteBytes(Path("people.csv"), "Last Name\nZed\nAmy\n");
    const std::string source = Pool(Numbered(3), "Source.qcp");
    const struct {
        const char* command;
        std::string file;
        const char* stdoutTo;
        int added;
    } cases[] = {
        {"import", Path("people.csv"), ">/dev/full", 2},
        {"import", Path("people.csv"), ">&-", 2},
        {"graft", source, ">/dev/full", 3},
        {"graft", source, ">&-", 3},
    };
    for (const auto& c : cases) {
        const std::string pool = Pool(Numbered(2));
        const Outcome o = Run({c.command, pool, c.file}, c.stdoutTo);
        const std::string what = std::string(c.command) + " " + c.stdoutTo;
        EXPECT_EQ(o.status, 0) << what;
        EXPECT_EQ(o.err, "quorumcraft-cli: warning: the pool was changed, but the message could "
                         "not be written to standard output.\n")
            << what;
        EXPECT_EQ(LastNames(pool).size(), static_cast<std::size_t>(2 + c.added)) << what;
    }
    for (const char* stdoutTo : {">/dev/full", ">&-"}) {
        const Outcome o = Run({"export-pool", Pool(Numbered(2))}, stdoutTo);
        EXPECT_EQ(o.status, 1) << stdoutTo;
        EXPECT_EQ(o.err, "quorumcraft-cli: the listing could not be written to standard output.\n")
            << stdoutTo;
    }
}

// A pool of 0-byte records of the size asked, made sparse so that it costs no disk.
void SparsePool(const std::string& path, long long records) {
    test::WriteBytes(path, "");
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(records * ProfileRecordSize)), 0);
}

// Whatever way a pool would grow past the most it may hold, or holds more already, the
// command is refused as input (exit 2) with nothing written.
TEST_F(Cli, GrowingPastTheMostAPoolHoldsIsRefusedAlike) {
    const std::string full = Path("Full.qcp");
    SparsePool(full, MaxPoolRecords - 1);
    const std::string over = Path("Over.qcp");
    SparsePool(over, MaxPoolRecords + 1);
    const std::string small = Pool(Numbered(2));
    const std::string two = Pool(Numbered(2), "Two.qcp");
    WriteBytes(Path("two.csv"), "Last Name\nZed\nAmy\n");
    const std::string most = ": adding them would make the pool hold more than 100,000 records, "
                             "the most a pool may hold";
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"import", full, Path("two.csv")}, "Could not import people into " + full + most},
        {{"graft", full, two},
         "Could not graft " + full +
             ": grafting would make the pool hold more than 100,000 records, the most a pool "
             "may hold"},
        {{"graft", small, over},
         "Could not graft " + over + ": the pool holds more than 100,000 records"},
        {{"import", over, Path("two.csv")},
         "Could not open the pool " + over + ": the pool holds more than 100,000 records"},
        {{"graft", over, two},
         "Could not open the pool " + over + ": the pool holds more than 100,000 records"},
    };
    for (const auto& c : cases) {
        const std::string pool = c.arguments[1];
        const std::string before = ReadBytes(small);
        const Outcome o = Run(c.arguments);
        const std::string what = c.arguments[0] + " " + c.arguments[1] + " " + c.arguments[2];
        EXPECT_EQ(o.status, 2) << what << ": " << o.err;
        EXPECT_EQ(o.err.rfind("quorumcraft-cli: " + c.message, 0), 0u) << what << ": " << o.err;
        EXPECT_EQ(ReadBytes(small), before) << what;
    }
    struct stat st {};
    ASSERT_EQ(::stat(full.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>((MaxPoolRecords - 1) * ProfileRecordSize));
}

// A lock file that cannot be used is named, with what to do about it; the command failed
// (exit 1) and the pool is as it was.
TEST_F(Cli, ALockFileThatCannotBeUsedIsNamedWithTheRemedy) {
    const std::string pool = Pool(Numbered(2));
    const std::string before = ReadBytes(pool);
    const std::string lock = Path(".Staff.qcp.lock");
    ASSERT_TRUE(fs::create_directory(lock));
    WriteBytes(Path("people.csv"), "Last Name\nZed\n");
    const std::string source = Pool(Numbered(1), "Source.qcp");
    const std::string reason =
        ": its lock file " + lock + " is a folder, not a lock file; remove it and try again\n";
    Outcome o = Run({"import", pool, Path("people.csv")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "quorumcraft-cli: Could not import people into " + pool + reason);
    o = Run({"graft", pool, source});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "quorumcraft-cli: Could not graft " + pool + reason);
    EXPECT_EQ(ReadBytes(pool), before);
    EXPECT_TRUE(fs::is_directory(lock));
}

// The bytes on standard output are the file's, so that one run's output imports as it is,
// and people imported, exported and imported again are stored byte for byte the same.
TEST_F(Cli, ExportPoolAsCsvPrintsTheFilesBytesWhichImportBack) {
    const std::string pool = Pool({});
    WriteBytes(Path("people.csv"), "Last Name,First Name,Position,Notes,Creative\n"
                                   "Müller,Zoë,Clerk,\"a, b\nc\",3\n\"Ng, Jr\",,,,\n");
    ASSERT_EQ(Run({"import", pool, Path("people.csv")}).status, 0);
    const Outcome printed = Run({"export-pool", pool, "--csv"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    const Outcome written = Run({"export-pool", pool, "--csv", "--output", Path("pool.csv")});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(ReadBytes(Path("pool.csv")), printed.out);
    const std::string header = "Last Name,First Name,Position,Notes,Creative,Creative "
                               "(compatibility),Technical,Technical (compatibility)";
    EXPECT_EQ(printed.out.substr(0, kBom.size() + header.size()), kBom + header);
    EXPECT_NE(printed.out.find("\r\nMüller,Zoë,Clerk,\"a, b\r\nc\",Extreme(ly),Neutral,"
                               "Moderate(ly),Neutral,"),
              std::string::npos)
        << printed.out;
    EXPECT_NE(printed.out.find("\r\n\"Ng, Jr\",,,,"), std::string::npos) << printed.out;

    const std::string copy = Pool({}, "Copy.qcp");
    const Outcome imported = Run({"import", copy, Path("pool.csv")});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "Added 2 people to Copy.qcp.\n");
    EXPECT_EQ(ReadBytes(copy), ReadBytes(pool));
}

// The attribute sets a pool may have, by the names its attribute file gives them.
struct AttributeSetCase {
    const char* name;
    std::map<int, std::string> names; // by attribute, over the default set; "" undefines
};

void PrintTo(const AttributeSetCase& c, std::ostream* os) {
    *os << c.name << ": " << c.names.size() << " attributes named apart from the default set";
}

class CliCsvRoundTrip : public Cli, public ::testing::WithParamInterface<AttributeSetCase> {};

// People imported, exported and imported into a pool with the same attribute file are
// stored byte for byte as they were: the export's columns are the pool's own attributes.
TEST_P(CliCsvRoundTrip, ExportAndImportKeepEveryLevel) {
    AttributeTable attributes = DefaultAttributeSet();
    for (const auto& [a, name] : GetParam().names)
        attributes[a].Name.Store(name.empty() ? std::string(UndefinedAttributeName) : name);
    std::string header = "Last Name,First Name";
    std::string exportedHeader = kBom + "Last Name,First Name,Position,Notes";
    std::vector<int> defined;
    for (int a = 0; a < AttributeCount; ++a)
        if (attributes[a].Name.Text() != UndefinedAttributeName) {
            defined.push_back(a);
            const std::string name = attributes[a].Name.Text();
            header += ",\"" + name + "\",\"" + name + " (compatibility)\"";
            const std::string quote = name.find(',') == std::string::npos ? "" : "\"";
            exportedHeader +=
                "," + quote + name + quote + "," + quote + name + " (compatibility)" + quote;
        }
    std::string csv = header + "\n";
    for (int k = 0; k < 3; ++k) {
        csv += "Person" + std::to_string(k) + ",Ann";
        for (const int a : defined)
            csv += "," + std::to_string((k + a) % 4) + "," + std::to_string((k + a) % 7 - 3);
        csv += "\n";
    }
    WriteBytes(Path("people.csv"), csv);
    const std::string pool = Path("Staff.qcp");
    const std::string copy = Path("Copy.qcp");
    for (const std::string& path : {pool, copy}) {
        test::WritePool(path, {});
        ASSERT_TRUE(WriteAttributeFile(AttributePath(path), attributes).ok());
    }
    const Outcome imported = Run({"import", pool, Path("people.csv")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    ASSERT_EQ(imported.err, "");

    const Outcome exported = Run({"export-pool", pool, "--csv", "--output", Path("pool.csv")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string written = ReadBytes(Path("pool.csv"));
    EXPECT_EQ(written.substr(0, written.find("\r\n")), exportedHeader)
        << "the header names the pool's own attributes";
    const Outcome again = Run({"import", copy, Path("pool.csv")});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(ReadBytes(copy), ReadBytes(pool));
}

INSTANTIATE_TEST_SUITE_P(
    Sets, CliCsvRoundTrip,
    ::testing::Values(AttributeSetCase{"Default", {}},
                      AttributeSetCase{"Accents",
                                       {{0, "Kreativität"}, {1, "Teamgeist"}, {2, "Python"}}},
                      AttributeSetCase{"Comma", {{3, "Reading, Writing"}}},
                      AttributeSetCase{"Undefined", {{0, ""}, {5, ""}, {6, ""}, {19, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A pool holding levels off their scales (an older version's, another program's) goes out
// as CSV and comes back into an empty pool as the same bytes; the import tells each column
// with such levels on standard error, and succeeds.
TEST_F(Cli, APoolWithLevelsOffTheirScalesRoundTripsThroughCsv) {
    const std::string pool = Pool({});
    std::vector<ProfileRecord> records = {test::Person("Ng", "Ann", "Clerk"),
                                          test::Person("Roe", "", "Driver")};
    for (ProfileRecord& r : records)
        for (int a = 0; a < AttributeCount; ++a) {
            r.OwnLevels[a] = 2; // the levels a new record takes for undefined attributes
            r.CompatLevels[a] = 0;
        }
    records[0].OwnLevels[0] = 255;
    records[0].CompatLevels[1] = 32767;
    records[1].CompatLevels[3] = -4;
    records[1].OwnLevels[14] = -32768;
    records[1].OwnLevels[0] = 3;
    test::WritePool(pool, records);

    const Outcome exported = Run({"export-pool", pool, "--csv", "--output", Path("pool.csv")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string copy = Pool({}, "Copy.qcp");
    const Outcome imported = Run({"import", copy, Path("pool.csv")});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "Added 2 people to Copy.qcp.\n");
    const std::string warning = "quorumcraft-cli: warning: column ";
    EXPECT_EQ(
        imported.err,
        warning + "\"Creative\": 1 level off the scale (0 to 3) was kept as it is (row 2).\n" +
            warning +
            "\"Technical (compatibility)\": 1 level off the scale (-3 to 3) was kept as "
            "it is (row 2).\n" +
            warning +
            "\"Extrovert (compatibility)\": 1 level off the scale (-3 to 3) was kept as "
            "it is (row 3).\n" +
            warning + "\"MS Word\": 1 level off the scale (0 to 3) was kept as it is (row 3).\n");
    EXPECT_EQ(ReadBytes(copy), ReadBytes(pool));
}

// An attribute file of random bytes is read as it is, but never silently: every command
// on the pool warns of it, goes on, and leaves the file as it is.
TEST_F(Cli, AnAttributeFileOfRandomBytesIsToldAsAWarning) {
    const std::string pool = Pool(Numbered(2));
    std::string random(AttributeCount * AttributeRecordSize, '\0');
    std::uint32_t state = 88172645u;
    for (char& c : random) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5; // xorshift32
        c = static_cast<char>(state & 0xFF);
    }
    WriteBytes(AttributePath(pool), random);
    const auto warning = AttributeFileWarning(pool);
    ASSERT_TRUE(warning.has_value());
    WriteBytes(Path("one.csv"), "Last Name\nZed\n");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"export-pool", pool},
          std::vector<std::string>{"recommend", pool},
          std::vector<std::string>{"import", pool, Path("one.csv")}}) {
        const Outcome o = Run(arguments);
        EXPECT_EQ(o.status, 0) << arguments[0] << ": " << o.err;
        EXPECT_EQ(o.err, "quorumcraft-cli: warning: " + *warning + "\n") << arguments[0];
        EXPECT_NE(o.out, "") << arguments[0];
    }
    EXPECT_EQ(ReadBytes(AttributePath(pool)), random);
}

// What the window's preview shows before an import, the command line tells after it.
TEST_F(Cli, ImportWarnsOfIgnoredColumnsAndCutTexts) {
    const struct {
        std::string csv;
        std::string err;
    } cases[] = {
        {"Last Name,Team Player\nNg,yes\n",
         "quorumcraft-cli: warning: column \"Team Player\" matches no field or attribute of the "
         "pool and was ignored.\n"},
        {"Last Name\nMüller-Lüdenscheidt\n",
         "quorumcraft-cli: warning: column \"Last Name\": 1 text longer than the field was cut "
         "to fit it (row 2).\n"},
        {kBom + kBom + "Last Name,First Name\nNg,Ann\n",
         "quorumcraft-cli: warning: column \"Last Name\" was ignored: a byte-order mark stands "
         "before its name (the file holds the mark twice).\n"},
    };
    for (const auto& c : cases) {
        const std::string pool = Pool({});
        WriteBytes(Path("people.csv"), c.csv);
        const Outcome o = Run({"import", pool, Path("people.csv")});
        EXPECT_EQ(o.status, 0) << c.csv;
        EXPECT_EQ(o.out, "Added 1 person to Staff.qcp.\n") << c.csv;
        EXPECT_EQ(o.err, c.err) << c.csv;
    }
}

// The file is read in pieces: a line of 300 MB is refused where its cell passes the bound,
// with no more memory than a line of 1 MB takes (the reading itself takes a few MB; the
// sanitizers' own share is the same for both).
TEST_F(Cli, ImportOfAHugeLineIsRefusedWithLittleMemory) {
    const std::string pool = Pool(Numbered(1));
    const auto importLine = [&](std::uintmax_t bytes) {
        const std::string csv = Path("line.csv");
        WriteBytes(csv, "Last Name,Notes\nNg,");
        fs::resize_file(csv, bytes); // the rest zeros, a sparse file
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(120); // kept across exec: a reader that takes the line whole ends here
            (void)std::freopen(Path("stderr").c_str(), "w", stderr);
            (void)std::freopen("/dev/null", "w", stdout);
            ::execl(QC_CLI_PATH, QC_CLI_PATH, "import", pool.c_str(), csv.c_str(), nullptr);
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage {};
        EXPECT_EQ(::wait4(child, &status, 0, &usage), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
        EXPECT_EQ(ReadBytes(Path("stderr")),
                  "quorumcraft-cli: Could not import people from " + csv +
                      ": Row 2, column \"Notes\": the cell holds more than 65,536 bytes, far "
                      "more than any field of a pool can hold.\n");
        return usage.ru_maxrss; // kilobytes
    };
    const long small = importLine(1u << 20);
    const long huge = importLine(300u << 20);
    EXPECT_LT(huge, small + 32 * 1024) << "kilobytes for 300 MB against " << small << " for 1 MB";
}

TEST_F(Cli, RecommendAsCsvPrintsAndExportsTheTeams) {
    const std::string pool = Pool(Numbered(4));
    const Outcome o = Run(
        {"recommend", pool, "--objective", "fixed:2x2", "--csv", "--export", Path("teams.csv")});
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string csv = kBom + "Team,Slot,Last Name,First Name,Position,Record\r\n"
                                   "1,1,P01,,,1\r\n1,2,P04,,,4\r\n2,1,P02,,,2\r\n2,2,P03,,,3\r\n";
    EXPECT_EQ(o.out, csv);
    EXPECT_EQ(ReadBytes(Path("teams.csv")), csv);
    const Outcome twice = Run({"recommend", pool, "--csv", "--csv"});
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.err, "quorumcraft-cli: The option --csv is given more than once.\n");
}

} // namespace
} // namespace qc
