#include "pool/PoolFile.h"

#include "pool/AttributeSet.h"
#include "pool/Records.h"

#include "support/Pools.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qc {
namespace {

// One record as the file holds it, built byte by byte rather than through the encoder.
std::string RecordBytes(const std::string& first, const std::string& last = "",
                        std::int16_t ownLevel0 = 0, std::int16_t inUse = -1) {
    std::string r(ProfileRecordSize, ' ');
    r.replace(0, first.size(), first);
    r.replace(12, last.size(), last);
    for (std::size_t at = 1786; at < 1946; at += 2) {
        r[at] = 0;
        r[at + 1] = 0;
    }
    r[1786] = static_cast<char>(ownLevel0 & 0xFF);
    r[1787] = static_cast<char>((ownLevel0 >> 8) & 0xFF);
    for (std::size_t at : {1946u, 1948u, 1950u})
        r[at] = r[at + 1] = static_cast<char>(at == 1946 ? inUse : 0);
    return r;
}

class PoolFileTest : public test::TempFolder {
protected:
    const std::string a_ = RecordBytes("Anna", "Berg", 3);
    const std::string b_ = RecordBytes("Bo", "", -2);
    const std::string c_ = RecordBytes("Caro\xEB", "Dahl"); // Windows-1252 e-diaeresis
};

TEST_F(PoolFileTest, ThreeRecordFileLoadsInFileOrder) {
    const std::string pool = Path("p.qcp");
    WriteBytes(pool, a_ + b_ + c_);
    EXPECT_EQ(*RecordCount(pool), 3);
    auto table = LoadProfileTable(pool);
    ASSERT_TRUE(table.ok());
    ASSERT_EQ(table->size(), 3u);
    EXPECT_EQ((*table)[0].LastName.Text(), "Berg");
    EXPECT_EQ((*table)[0].OwnLevels[0], 3);
    EXPECT_EQ((*table)[1].OwnLevels[0], -2);
    EXPECT_EQ((*table)[2].FirstName.Text(), "Caro\u00EB");
    EXPECT_EQ((*table)[2].InUse, -1);
    EXPECT_EQ(ReadRecord(pool, 2)->FirstName.Text(), "Bo");
}

TEST_F(PoolFileTest, ReadPastTheLastRecordGivesTheEmptyRecord) {
    const std::string pool = Path("p.qcp");
    WriteBytes(pool, a_ + b_ + c_);
    for (int n : {4, 5, 0, -1}) {
        auto record = ReadRecord(pool, n);
        ASSERT_TRUE(record.ok()) << n;
        EXPECT_EQ(*record, ProfileRecord{}) << n;
        EXPECT_EQ(record->FirstName.Stored(), "") << n;
    }
    EXPECT_EQ(ReadBytes(pool), a_ + b_ + c_);
}

TEST_F(PoolFileTest, OnlyWholeRecordsCount) {
    struct Case {
        std::size_t length;
        int records;
    } cases[] = {{0, 0}, {1, 0}, {1951, 0}, {1952, 1}, {1953, 1}, {3 * 1952 + 1951, 3}};
    const std::string pool = Path("p.qcp");
    for (const Case& c : cases) {
        WriteBytes(pool, std::string(c.length, '\xA0'));
        EXPECT_EQ(*RecordCount(pool), c.records) << c.length;
        EXPECT_EQ(LoadProfileTable(pool)->size(), static_cast<std::size_t>(c.records)) << c.length;
        EXPECT_EQ(*ReadRecord(pool, c.records + 1), ProfileRecord{}) << c.length;
    }
}

TEST_F(PoolFileTest, MissingFileIsAnEmptyPoolUntilRecordAccessCreatesIt) {
    const std::string pool = Path("new.qcp");
    EXPECT_EQ(*RecordCount(pool), 0);
    EXPECT_TRUE(LoadProfileTable(pool)->empty());
    EXPECT_FALSE(std::filesystem::exists(pool));
    EXPECT_EQ(*ReadRecord(pool, 1), ProfileRecord{});
    ASSERT_TRUE(std::filesystem::exists(pool));
    EXPECT_EQ(std::filesystem::file_size(pool), 0u);
}

TEST_F(PoolFileTest, ListedRecordsReadAsReadRecordReadsEachNumber) {
    const std::string pool = Path("p.qcp");
    WriteBytes(pool, a_ + b_ + c_);
    const std::vector<int> numbers = {3, 1, 3, 2};
    auto records = ReadListedRecords(pool, numbers);
    ASSERT_TRUE(records.ok()) << records.error().Message();
    ASSERT_EQ(records->size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ((*records)[i], *ReadRecord(pool, numbers[i])) << numbers[i];
    EXPECT_EQ((*records)[1].LastName.Text(), "Berg");
}

// The list was filled from a bigger pool: a record it names is gone or only partly there.
TEST_F(PoolFileTest, ListedRecordsNoLongerInThePoolAreAnErrorNamingThePool) {
    const std::string pool = Path("p.qcp");
    struct Case {
        std::string bytes;
        std::vector<int> numbers;
        std::string reason;
    } cases[] = {
        {a_ + b_, {1, 3, 2}, "record 3 is no longer in the pool"},
        {a_ + b_.substr(0, 100), {1, 2}, "record 2 is no longer in the pool"},
        {"", {1}, "record 1 is no longer in the pool"},
        {a_, {0}, "record 0 is no longer in the pool"},
        {a_, {-1}, "record -1 is no longer in the pool"},
    };
    for (const Case& c : cases) {
        WriteBytes(pool, c.bytes);
        auto records = ReadListedRecords(pool, c.numbers);
        ASSERT_FALSE(records.ok()) << c.reason;
        EXPECT_EQ(records.error().file, pool) << c.reason;
        EXPECT_EQ(records.error().reason, c.reason);
        EXPECT_EQ(ReadBytes(pool), c.bytes) << c.reason;
    }
}

TEST_F(PoolFileTest, ListedRecordsOfAVanishedPoolAreAnErrorAndMakeNoFile) {
    const std::string pool = Path("gone.qcp");
    const std::vector<int> numbers = {1};
    auto records = ReadListedRecords(pool, numbers);
    ASSERT_FALSE(records.ok());
    EXPECT_EQ(records.error().file, pool);
    EXPECT_EQ(records.error().reason, "No such file or directory");
    EXPECT_TRUE(Names().empty());
}

TEST_F(PoolFileTest, WriteReplacesOrAppendsTheRecordAsTheFileLaysItOut) {
    const std::string pool = Path("p.qcp");
    WriteBytes(pool, a_ + b_);
    ProfileRecord record = DecodeProfile(c_);
    ASSERT_TRUE(WriteRecord(pool, 3, record).ok());
    EXPECT_EQ(ReadBytes(pool), a_ + b_ + c_);
    ASSERT_TRUE(WriteRecord(pool, 1, DecodeProfile(b_)).ok());
    EXPECT_EQ(ReadBytes(pool), b_ + b_ + c_);
    EXPECT_FALSE(WriteRecord(pool, 5, record).ok());
    EXPECT_EQ(*RecordCount(pool), 3);
}

TEST_F(PoolFileTest, WriteAfterAPartialTrailingRecordOverwritesIt) {
    const std::string pool = Path("p.qcp");
    WriteBytes(pool, a_ + std::string(100, 'x'));
    ASSERT_TRUE(WriteRecord(pool, 2, DecodeProfile(b_)).ok());
    EXPECT_EQ(ReadBytes(pool), a_ + b_);
}

TEST_F(PoolFileTest, DeleteMovesLaterRecordsDownAndLeavesNoTemporaryFile) {
    const std::string pool = Path("p.qcp");
    WriteBytes(pool, a_ + b_ + c_);
    ::chmod(pool.c_str(), 0640);
    ASSERT_TRUE(DeleteRecord(pool, 2).ok());
    EXPECT_EQ(ReadBytes(pool), a_ + c_);
    EXPECT_EQ(Names(), std::vector<std::string>{"p.qcp"});
    struct stat st {};
    ASSERT_EQ(::stat(pool.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(PoolFileTest, DeleteOfARecordThatDoesNotExistChangesNothing) {
    const std::string pool = Path("p.qcp");
    WriteBytes(pool, a_ + b_ + c_);
    for (int n : {0, 4})
        EXPECT_TRUE(DeleteRecord(pool, n).ok()) << n;
    EXPECT_EQ(ReadBytes(pool), a_ + b_ + c_);
}

TEST_F(PoolFileTest, AppendGraftsEverySourceRecordUnchanged) {
    const std::string pool = Path("p.qcp");
    const std::string source = Path("s.cwp");
    WriteBytes(pool, a_);
    WriteBytes(source, b_ + c_);
    ASSERT_TRUE(AppendRecords(pool, source).ok());
    EXPECT_EQ(ReadBytes(pool), a_ + b_ + c_);
    EXPECT_EQ(ReadBytes(source), b_ + c_);
    EXPECT_EQ(Names(), (std::vector<std::string>{"p.qcp", "s.cwp"}));
}

// A file whose size is no whole number of records is no pool (a CSV or a text file named
// by mistake) or a pool whose last write was cut short: neither is grafted from, and
// neither is rewritten by an append unless the caller was allowed to drop its tail. An
// append of nobody writes nothing at all.
TEST_F(PoolFileTest, AppendsRefuseWhatIsNoPoolAndWriteNothingForNobody) {
    const std::string pool = Path("p.qcp");
    const std::string source = Path("s.qcp");
    const std::vector<ProfileRecord> one = {DecodeProfile(b_)};
    struct Case {
        const char* name;
        std::string pool;
        std::string source;
        std::function<Status()> append;
        std::string refusedFile; // empty: succeeds and writes nothing
        std::string reason;
    } cases[] = {
        {"text as pool", "Last,First\r\n", b_, [&] { return AppendRecords(pool, source); }, pool,
         "this is not a Quorumcraft pool: it holds 12 bytes that are no whole profile"},
        {"torn pool, import", a_ + "tail", "", [&] { return AppendProfileRecords(pool, one); },
         pool, "this does not look like a Quorumcraft pool: it ends in 4 bytes"},
        {"torn source", a_, b_ + "partial", [&] { return AppendRecords(pool, source); }, source,
         "it ends in 7 bytes that are no whole profile"},
        {"empty source", a_ + "tail", "", [&] { return AppendRecords(pool, source); }, pool,
         "it ends in 4 bytes"},
        {"nobody from an empty source", a_, "", [&] { return AppendRecords(pool, source); }, "",
         ""},
        {"nobody imported", a_, "", [&] { return AppendProfileRecords(pool, {}); }, "", ""},
    };
    for (const Case& c : cases) {
        WriteBytes(pool, c.pool);
        WriteBytes(source, c.source);
        struct stat before {};
        ASSERT_EQ(::stat(pool.c_str(), &before), 0);
        const Status status = c.append();
        if (c.refusedFile.empty()) {
            EXPECT_TRUE(status.ok()) << c.name << ": " << status.error().Message();
        } else {
            ASSERT_FALSE(status.ok()) << c.name;
            EXPECT_EQ(status.error().file, c.refusedFile) << c.name;
            EXPECT_NE(status.error().reason.find(c.reason), std::string::npos)
                << c.name << ": " << status.error().reason;
        }
        struct stat after {};
        ASSERT_EQ(::stat(pool.c_str(), &after), 0);
        EXPECT_EQ(ReadBytes(pool), c.pool) << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name << ": the pool was rewritten";
        EXPECT_EQ(ReadBytes(source), c.source) << c.name;
    }
    // Allowed to, an append drops the torn tail and adds after the last whole record.
    WriteBytes(pool, a_ + "tail");
    ASSERT_TRUE(AppendProfileRecords(pool, one, TornTail::Overwrite).ok());
    EXPECT_EQ(ReadBytes(pool), a_ + b_);
}

TEST_F(PoolFileTest, AppendOfAPoolToItselfDoublesIt) {
    const std::string pool = Path("p.qcp");
    WriteBytes(pool, a_ + b_);
    ASSERT_TRUE(AppendRecords(pool, pool).ok());
    EXPECT_EQ(ReadBytes(pool), a_ + b_ + a_ + b_);
}

TEST_F(PoolFileTest, FailureNamesTheFileAndLeavesThePoolAsItWas) {
    const std::string pool = Path("p.qcp");
    WriteBytes(pool, a_);
    const Status status = AppendRecords(pool, Path("missing.qcp"));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().file, Path("missing.qcp"));
    EXPECT_EQ(status.error().reason, "No such file or directory");
    EXPECT_EQ(ReadBytes(pool), a_);
}

// Root writes into read-only folders, so there the rewrite is tried by a child process
// that gave up root first. Returns the Status as an exit code: 0 for the refusal expected,
// 1 for success, 2 for another error, 3 when the privileges could not be dropped.
int RewriteAsNobody(const std::string& pool, const std::string& reason) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const Status status = DeleteRecord(pool, 1);
        if (status.ok())
            ::_exit(1);
        ::_exit(status.error().file == pool && status.error().reason == reason ? 0 : 2);
    }
    int wait = 0;
    if (child < 0 || ::waitpid(child, &wait, 0) != child || !WIFEXITED(wait))
        return -1;
    return WEXITSTATUS(wait);
}

// A pool the user may not write is refused before anything is done, naming it: the
// rename of a rewrite would otherwise replace it whatever its own mode says.
TEST_F(PoolFileTest, AReadOnlyPoolIsRefusedByEveryWrite) {
    const std::string pool = Path("p.qcp");
    const std::string source = Path("s.qcp");
    WriteBytes(source, c_);
    const std::vector<ProfileRecord> one = {DecodeProfile(c_)};
    const std::vector<std::pair<const char*, std::function<Status()>>> writes = {
        {"write", [&] { return WriteRecord(pool, 1, one[0]); }},
        {"append", [&] { return WriteRecord(pool, 3, one[0]); }},
        {"graft", [&] { return AppendRecords(pool, source); }},
        {"import", [&] { return AppendProfileRecords(pool, one); }},
        {"delete", [&] { return DeleteRecord(pool, 1); }},
    };
    WriteBytes(pool, a_ + b_);
    ASSERT_EQ(::chmod(pool.c_str(), 0444), 0);
    for (const auto& [name, write] : writes) {
        const Status status = write();
        ASSERT_FALSE(status.ok()) << name;
        EXPECT_EQ(status.error().file, pool) << name;
        EXPECT_EQ(status.error().reason, "the file is read-only") << name;
    }
    // Another user's pool that this user may read but not write.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(pool.c_str(), 0644), 0);
        ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            int refused = 0;
            for (const auto& entry : writes) {
                const Status status = entry.second();
                refused += !status.ok() && status.error().reason == "the file is read-only";
            }
            ::_exit(refused == static_cast<int>(writes.size()) ? 0 : 1);
        }
        int wait = 0;
        ASSERT_EQ(::waitpid(child, &wait, 0), child);
        EXPECT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == 0) << wait;
        ::chmod(dir_.c_str(), 0755);
    }
    EXPECT_EQ(ReadBytes(pool), a_ + b_);
    EXPECT_EQ(Names(), (std::vector<std::string>{"p.qcp", "s.qcp"}));
}

TEST_F(PoolFileTest, ReadOnlyFolderRefusesTheRewriteAndKeepsThePool) {
    const std::string pool = Path("p.qcp");
    WriteBytes(pool, a_ + b_);
    // Anybody may write the pool itself: the folder is what refuses the rewrite, and
    // first the lock file that every writer of the pool holds.
    ::chmod(pool.c_str(), 0666);
    ::chmod(dir_.c_str(), 0555);
    const std::string reason = "its lock file " + Path(".p.qcp.lock") +
                               " cannot be made (Permission denied); to change the pool, get "
                               "permission to add files to its folder, or move the pool to a "
                               "folder of your own";
    if (::geteuid() == 0) {
        EXPECT_EQ(RewriteAsNobody(pool, reason), 0);
    } else {
        const Status status = DeleteRecord(pool, 1);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().file, pool);
        EXPECT_EQ(status.error().reason, reason);
    }
    ::chmod(dir_.c_str(), 0755);
    EXPECT_EQ(ReadBytes(pool), a_ + b_);
    EXPECT_EQ(Names(), std::vector<std::string>{"p.qcp"});
}

// A crash leaves temporary files behind, and anybody may place files of similar names.
// Those under the exact names a save makes are removed as abandoned once nobody holds
// them; the rest are neither used nor touched.
// The file's number (inode) as a save writes it into the names of its files.
std::string NumberOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return std::to_string(st.st_ino);
}

TEST_F(PoolFileTest, LeftoverTemporaryFilesNeitherBlockNorGetUsed) {
    const std::string pool = Path("p.qcp");
    WriteBytes(pool, a_ + b_ + c_);
    for (const std::string name : {"TempQcpDB.dat.AAAAAA.", "TempQcpDB.dat.AAAAAA.1.old."}) {
        WriteBytes(Path("made"), a_);
        std::filesystem::rename(Path("made"), Path(name + NumberOf(Path("made"))));
    }
    // Names like ours that prove nothing are a user's files.
    for (const char* name : {"TempQcpDB.dat", "TempQcpDB.dat.BBBBBB"})
        WriteBytes(Path(name), a_);
    ASSERT_TRUE(DeleteRecord(pool, 1).ok());
    ASSERT_TRUE(AppendRecords(pool, pool).ok());
    EXPECT_EQ(ReadBytes(pool), b_ + c_ + b_ + c_);
    EXPECT_EQ(ReadBytes(Path("TempQcpDB.dat")), a_);
    EXPECT_EQ(ReadBytes(Path("TempQcpDB.dat.BBBBBB")), a_);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"TempQcpDB.dat", "TempQcpDB.dat.BBBBBB", "p.qcp"}));
}

// Each name of a pool has a lock of its own, so writers under two names would not wait for
// each other, and a rewrite would part the names. Every change of a pool or its attribute
// file with a second name is refused, saying why, and both names stay one file.
TEST_F(PoolFileTest, APoolWithASecondNameIsNotChanged) {
    const std::string pool = Path("p.qcp");
    WriteBytes(pool, a_ + b_);
    ASSERT_EQ(::link(pool.c_str(), Path("other.qcp").c_str()), 0);
    const std::string attributes = Path("p.qca");
    const AttributeTable table = DefaultAttributeSet();
    ASSERT_TRUE(WriteAttributeFile(attributes, table).ok());
    ASSERT_EQ(::link(attributes.c_str(), Path("other.qca").c_str()), 0);
    const std::string attributeBytes = ReadBytes(attributes);
    std::filesystem::create_symlink(pool, Path("link.qcp"));
    const ProfileRecord person = DecodeProfile(std::span<const char>(c_.data(), c_.size()));
    struct Write {
        const char* name;
        std::string file;
        std::function<Status()> run;
    } writes[] = {
        {"append", pool,
         [&] {
             return AppendProfileRecords(pool, {&person, 1});
         }},
        {"graft", pool, [&] { return AppendRecords(pool, pool); }},
        {"delete", pool, [&] { return DeleteRecord(pool, 1); }},
        {"write", pool, [&] { return WriteRecord(pool, 1, person); }},
        {"through a link", Path("link.qcp"), [&] { return DeleteRecord(Path("link.qcp"), 1); }},
        {"attribute file", attributes, [&] { return WriteAttributeFile(attributes, table); }},
        {"attribute", attributes, [&] { return WriteAttributeRecord(attributes, 1, table[1]); }},
    };
    for (const Write& w : writes) {
        const Status status = w.run();
        ASSERT_FALSE(status.ok()) << w.name;
        EXPECT_EQ(status.error().Message(),
                  w.file + ": the file has 2 names (hard links), and a change under one of "
                           "them would part it from the others; it was left as it was: copy "
                           "it to a file of its own and use the copy")
            << w.name;
    }
    EXPECT_EQ(ReadBytes(pool), a_ + b_);
    EXPECT_EQ(ReadBytes(attributes), attributeBytes);
    EXPECT_EQ(NumberOf(pool), NumberOf(Path("other.qcp")));
    EXPECT_EQ(NumberOf(attributes), NumberOf(Path("other.qca")));
}

// A save killed after it gave the old version its second name leaves the pool with two
// names, one of them ours: that one does not count, and the next write removes it.
TEST_F(PoolFileTest, TheSecondNameAKilledSaveLeftDoesNotBlockTheNextWrite) {
    const std::string pool = Path("p.qcp");
    WriteBytes(pool, a_ + b_);
    const std::string second = Path("TempQcpDB.dat.AAAAAA.12.old." + NumberOf(pool));
    ASSERT_EQ(::link(pool.c_str(), second.c_str()), 0);
    const Status deleted = DeleteRecord(pool, 1);
    ASSERT_TRUE(deleted.ok()) << deleted.error().Message();
    EXPECT_EQ(ReadBytes(pool), b_);
    EXPECT_EQ(Names(), std::vector<std::string>{"p.qcp"});
}

TEST_F(PoolFileTest, CopyIsByteForByte) {
    const std::string bytes = a_ + b_ + "tail";
    WriteBytes(Path("Team.cwp"), bytes);
    ASSERT_TRUE(CopyPoolFile(Path("Team.cwp"), Path("Team.qcp")).ok());
    EXPECT_EQ(ReadBytes(Path("Team.qcp")), bytes);
}

TEST_F(PoolFileTest, ANewFileTakesTheModeTheCreationMaskLeaves) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    WriteBytes(Path("Team.cwp"), a_);
    ASSERT_TRUE(CopyPoolFile(Path("Team.cwp"), Path("Team.qcp")).ok());
    struct stat st {};
    ASSERT_EQ(::stat(Path("Team.qcp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

TEST(PoolPaths, FileNameAndFolder) {
    struct Case {
        const char* path;
        const char* withExtension;
        const char* withoutExtension;
        const char* folder;
    } cases[] = {
        {"/pools/Sales.qcp", "Sales.qcp", "Sales", "/pools"},
        {"Sales.qcp", "Sales.qcp", "Sales", ""},
        {"/pools/Caf\u00E9.qcp", "Caf\u00E9.qcp", "Caf\u00E9", "/pools"},
        {"/pools/x.\u00E9\u00E9\u00E9", "x.\u00E9\u00E9\u00E9", "x", "/pools"},
        {"/pools/ab", "ab", "", "/pools"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameOf(c.path, true), c.withExtension) << c.path;
        EXPECT_EQ(FileNameOf(c.path, false), c.withoutExtension) << c.path;
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    }
}

// Records whose flags are other than 0 and -1 are no pool's: a text file read as records.
// Levels decide nothing, whatever their value: reserved entries hold what they were given,
// and used ones may hold any level an import took or another program stored.
TEST_F(PoolFileTest, OnlyPoolRecordsLookLikeAPool) {
    std::string text;
    while (text.size() < ProfileRecordSize)
        text += "Dear Anna, the minutes of Monday's meeting follow. ";
    text.resize(ProfileRecordSize);
    ProfileRecord offScale = DecodeProfile(a_);
    offScale.OwnLevels[0] = 9;
    offScale.CompatLevels[25] = -4;
    ProfileRecord badFlag = DecodeProfile(b_);
    badFlag.HasPosition = 1;
    ProfileRecord farOff = DecodeProfile(c_);
    farOff.CompatLevels[3] = 8224;
    farOff.OwnLevels[19] = -32768;
    farOff.OwnLevels[0] = 32767;
    struct Case {
        std::string name;
        ProfileTable records;
        bool pool;
    };
    std::vector<Case> cases = {
        {"a pool", {DecodeProfile(a_), DecodeProfile(b_), DecodeProfile(c_)}, true},
        {"no records", {}, true},
        {"the empty record", {ProfileRecord{}}, true},
        {"a level off its scale", {offScale}, true},
        {"levels at the ends of 16 bits", {farOff}, true},
        {"text", {DecodeProfile(a_), DecodeProfile(text)}, false},
        {"a flag neither 0 nor -1", {badFlag}, false},
    };
    for (const test::ReservedLevelsPool& reserved : test::PoolsWithReservedLevels())
        cases.push_back({std::string("reserved entries ") + reserved.name, reserved.records, true});
    for (const Case& c : cases)
        EXPECT_EQ(LooksLikePool(c.records), c.pool) << c.name;
}

} // namespace
} // namespace qc
