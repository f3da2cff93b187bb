/*
 * Checks that pool and attribute readers and writers refuse a path that is a FIFO, a folder, a
 * link to /dev/zero or an oversized sparse file. The refusal must name that path and hold the
 * expected reason, and the folder's entries and a small real pool beside it must stay unchanged.
 * Each kCases row pairs one kind of hostile file with one call and a reason fragment. The
 * parameterised test builds the file, notes the folder's names, runs the call and compares. Later
 * tests check that a table read shorter than its claimed size fails as a change, and check
 * OpenRegularForReading on a missing path and its descriptor flags.
 */
#include "pool/AttributeSet.h"
#include "pool/FileIo.h"
#include "pool/PoolConversion.h"
#include "pool/PoolFile.h"
#include "support/Pools.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qc {
namespace {

// What lies at the path a reader is given.
enum class Hostile {
    Fifo,     // a named pipe
    Folder,   // a folder
    DevZero,  // a link to /dev/zero, which never ends
    Huge,     // a sparse file of a terabyte
    JustOver, // a sparse file of one record more than a pool may hold
};

// One parameter of the HostileInput test: which hostile file to build, under which name, and which
// call must refuse it.
struct Case {
    const char* name;
    Hostile hostile;
    const char* file; // the hostile file's name in the test's folder
    // Calls the reader; `hostile` is the hostile file, `good` a small real pool beside it.
    std::function<Status(const std::string& hostile, const std::string& good)> call;
    const char* reason; // part of the refusal
};

// gtest uses this overload to print a case as its name in failure messages, instead of the
// struct's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Reduces any result with ok() and error() to a Status, dropping the value. This lets calls that
// return data and calls that return Status share the one std::function signature of Case::call.
Status StatusOf(const auto& result) {
    return result.ok() ? Status() : Status(result.error());
}

// Reasons are fragments: the test looks for them with find, so the full refusal may say more
// around them.
constexpr const char* kNotRegular = "it is not a regular file";
constexpr const char* kFolder = "it is a folder";
constexpr const char* kTooLarge = "more than 100,000 records";

// Rows named GraftedOnto pass the hostile path as the pool being appended to; rows named
// GraftSource pass it as the source. Both kinds must name the hostile path, whichever side it is
// on.
const Case kCases[] = {
    {"FifoPoolCount", Hostile::Fifo, "Pool.qcp",
     [](auto& h, auto&) { return StatusOf(RecordCount(h)); }, kNotRegular},
    {"FifoPoolLoad", Hostile::Fifo, "Pool.qcp",
     [](auto& h, auto&) { return StatusOf(LoadProfileTable(h)); }, kNotRegular},
    {"FifoPoolRecord", Hostile::Fifo, "Pool.qcp",
     [](auto& h, auto&) { return StatusOf(ReadRecord(h, 1)); }, kNotRegular},
    {"FifoPoolListed", Hostile::Fifo, "Pool.qcp",
     [](auto& h, auto&) {
         const int one[] = {1};
         return StatusOf(ReadListedRecords(h, one));
     },
     kNotRegular},
    {"FifoPoolWrite", Hostile::Fifo, "Pool.qcp",
     [](auto& h, auto&) { return WriteRecord(h, 1, test::Person("Smith")); }, kNotRegular},
    {"FifoPoolDelete", Hostile::Fifo, "Pool.qcp", [](auto& h, auto&) { return DeleteRecord(h, 1); },
     kNotRegular},
    {"FifoPoolGraftedOnto", Hostile::Fifo, "Pool.qcp",
     [](auto& h, auto& g) { return AppendRecords(h, g); }, kNotRegular},
    {"FifoGraftSource", Hostile::Fifo, "Pool.qcp",
     [](auto& h, auto& g) { return AppendRecords(g, h); }, kNotRegular},
    {"FifoPoolCopied", Hostile::Fifo, "Pool.qcp",
     [](auto& h, auto& g) { return CopyPoolFile(h, g + ".copy"); }, kNotRegular},
    {"FifoSiblingPool", Hostile::Fifo, "Team.cwp",
     [](auto& h, auto&) {
         // ConvertPool takes the path by non-const reference and may rewrite it. The lambda's
         // parameter is const, so it is copied into a local first.
         std::string path = h;
         return StatusOf(ConvertPool(path));
     },
     kNotRegular},
    {"FifoAttributeRecord", Hostile::Fifo, "Good.qca",
     [](auto& h, auto&) { return StatusOf(ReadAttributeRecord(h, 1)); }, kNotRegular},
    {"FifoAttributeFile", Hostile::Fifo, "Good.qca",
     [](auto& h, auto&) { return StatusOf(ReadAttributeFile(h)); }, kNotRegular},
    {"FifoAttributeWrite", Hostile::Fifo, "Good.qca",
     [](auto& h, auto&) { return WriteAttributeRecord(h, 1, DefaultAttributeSet()[0]); },
     kNotRegular},
    {"FifoLegacyAttributes", Hostile::Fifo, "Good.cwa",
     [](auto&, auto& g) { return ConvertLegacyAttributes(g); }, kNotRegular},

    {"FolderPoolCount", Hostile::Folder, "Pool.qcp",
     [](auto& h, auto&) { return StatusOf(RecordCount(h)); }, kFolder},
    {"FolderPoolLoad", Hostile::Folder, "Pool.qcp",
     [](auto& h, auto&) { return StatusOf(LoadProfileTable(h)); }, kFolder},
    {"FolderSiblingPool", Hostile::Folder, "Team.cwp",
     [](auto& h, auto&) {
         std::string path = h;
         return StatusOf(ConvertPool(path));
     },
     kFolder},
    {"FolderAttributeFile", Hostile::Folder, "Good.qca",
     [](auto& h, auto&) { return StatusOf(ReadAttributeFile(h)); }, kFolder},

    {"EndlessSiblingPool", Hostile::DevZero, "Team.cwp",
     [](auto& h, auto&) {
         std::string path = h;
         return StatusOf(ConvertPool(path));
     },
     kNotRegular},
    {"EndlessPoolLoad", Hostile::DevZero, "Pool.qcp",
     [](auto& h, auto&) { return StatusOf(LoadProfileTable(h)); }, kNotRegular},
    {"EndlessGraftSource", Hostile::DevZero, "Pool.qcp",
     [](auto& h, auto& g) { return AppendRecords(g, h); }, kNotRegular},

    {"HugePoolCount", Hostile::Huge, "Pool.qcp",
     [](auto& h, auto&) { return StatusOf(RecordCount(h)); }, kTooLarge},
    {"HugePoolLoad", Hostile::Huge, "Pool.qcp",
     [](auto& h, auto&) { return StatusOf(LoadProfileTable(h)); }, kTooLarge},
    {"HugePoolListed", Hostile::Huge, "Pool.qcp",
     [](auto& h, auto&) {
         const int one[] = {1};
         return StatusOf(ReadListedRecords(h, one));
     },
     kTooLarge},
    {"HugePoolDelete", Hostile::Huge, "Pool.qcp", [](auto& h, auto&) { return DeleteRecord(h, 1); },
     kTooLarge},
    {"HugeGraftSource", Hostile::Huge, "Pool.qcp",
     [](auto& h, auto& g) { return AppendRecords(g, h); }, kTooLarge},
    {"HugePoolGraftedOnto", Hostile::Huge, "Pool.qcp",
     [](auto& h, auto& g) { return AppendRecords(h, g); }, kTooLarge},
    {"HugePoolCopied", Hostile::Huge, "Pool.qcp",
     [](auto& h, auto& g) { return CopyPoolFile(h, g + ".copy"); }, kTooLarge},
    {"HugeSiblingPool", Hostile::Huge, "Team.cwp",
     [](auto& h, auto&) {
         std::string path = h;
         return StatusOf(ConvertPool(path));
     },
     kTooLarge},
    {"OneRecordTooManyLoad", Hostile::JustOver, "Pool.qcp",
     [](auto& h, auto&) { return StatusOf(LoadProfileTable(h)); }, kTooLarge},
    {"GraftBeyondTheMaximum", Hostile::JustOver, "Pool.qcp",
     [](auto& h, auto& g) {
         // Each half alone is allowed; together they are one record too many.
         const off_t half = static_cast<off_t>(MaxPoolRecords / 2) * ProfileRecordSize;
         // The JustOver setup made this file one record over the maximum, so it is shrunk here.
         // With the 100,000 the reasons name, the hostile pool gets 50,001 records and the good
         // one 50,000, 100,001 together. The good pool is resized too, which is why its size check
         // is skipped for JustOver.
         if (::truncate(h.c_str(), half + static_cast<off_t>(ProfileRecordSize)) != 0 ||
             ::truncate(g.c_str(), half) != 0)
             return Status(Error{h, "test setup: cannot resize"});
         // The hostile path is the destination, so the refusal must name it rather than the
         // source.
         return AppendRecords(h, g);
     },
     "grafting would make the pool hold more than 100,000 records"},
};

// Gives each case its own temporary folder, with Path, Names, WriteBytes and ReadBytes, and takes
// a Case as parameter.
class HostileInput : public test::TempFolder, public ::testing::WithParamInterface<Case> {};

TEST_P(HostileInput, IsRefusedNamingTheFileAndNothingIsWritten) {
    const Case& c = GetParam();
    const std::string good = Path("Good.qcp");
    // Two real records, 2 * ProfileRecordSize bytes, which the test checks are still there after
    // the call.
    test::WritePool(good, {test::Person("Smith"), test::Person("Jones")});
    const std::string hostile = Path(c.file);
    // Both ends of a FIFO, held open and the pipe filled, so that a reader that opened and
    // read it as it does a file would get on instead of waiting for ever: such a reader then
    // fails the test rather than hanging it.
    UniqueFd fifoEnds;
    switch (c.hostile) {
    case Hostile::Fifo: {
        ASSERT_EQ(::mkfifo(hostile.c_str(), 0600), 0);
        // O_RDWR lets the open return without waiting for a writer on Linux. O_NONBLOCK makes the
        // filling loop below stop once the pipe is full, when write fails with EAGAIN, instead of
        // blocking.
        fifoEnds = UniqueFd(::open(hostile.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        ASSERT_TRUE(fifoEnds.IsOpen());
        const std::string fill(4096, 'F');
        while (::write(fifoEnds.Get(), fill.data(), fill.size()) > 0) {
        }
        break;
    }
    case Hostile::Folder:
        ASSERT_EQ(::mkdir(hostile.c_str(), 0700), 0);
        break;
    case Hostile::DevZero:
        // The link gives the hostile file the pool's extension while its target is a device that
        // yields zeros without end.
        ASSERT_EQ(::symlink("/dev/zero", hostile.c_str()), 0);
        break;
    case Hostile::Huge:
    case Hostile::JustOver: {
        // Creates the file empty. The truncate below extends it with a hole, so no disk space of
        // that size is taken.
        WriteBytes(hostile, "");
        // Huge is 2^40 bytes. JustOver is exactly MaxPoolRecords + 1 whole records, the smallest
        // size that must be refused.
        const off_t size = c.hostile == Hostile::Huge
                               ? off_t{1} << 40
                               : static_cast<off_t>(MaxPoolRecords + 1) * ProfileRecordSize;
        if (::truncate(hostile.c_str(), size) != 0)
            QC_SKIP_OUTSIDE_CI("this file system cannot hold a sparse file of " << size
                                                                                << " bytes");
        break;
    }
    }
    // Taken after setup, so any file the call creates, such as a lock, a temporary or a copy
    // target, shows up as a difference.
    const std::vector<std::string> before = Names();

    const Status status = c.call(hostile, good);

    ASSERT_FALSE(status.ok());
    // The error must name the hostile path even when the other argument is the one being written.
    EXPECT_EQ(status.error().file, hostile);
    EXPECT_NE(status.error().reason.find(c.reason), std::string::npos) << status.error().reason;
    EXPECT_EQ(Names(), before);
    // GraftBeyondTheMaximum resizes the good pool itself, so its record count is checked for every
    // other case only.
    if (c.hostile != Hostile::JustOver) {
        EXPECT_EQ(ReadBytes(good).size(), 2 * ProfileRecordSize);
    }
}

// Names each instance after Case::name, so a failure reads as, for example,
// HostileInput.Cases/FifoPoolLoad.
INSTANTIATE_TEST_SUITE_P(Cases, HostileInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A pool that gives fewer bytes than its size said when it was opened was shortened while it
// was read; what was read may mix two states of the file, so it is refused whole.
TEST(ChangedWhileRead, AShortenedFileIsAnErrorNotAPartialTable) {
    test::ScratchFolder folder;
    // A claimed size past the whole records present must be refused. Up to them, it gives claimed
    // / 1952 records, a trailing part dropped. TrailingPart claims 3 * 1952 + 100 and gets 3
    // records. GrewSince claims 2 of 3 and gets 2. ShrankByRecords claims 5 of 3 and fails.
    struct Row {
        const char* name;
        int records;       // whole records in the pool
        long long claimed; // the size the reading was told, in bytes
        bool changed;
    } rows[] = {
        {"AsSized", 3, 3 * 1952, false},
        {"TrailingPart", 3, 3 * 1952 + 100, false},
        {"GrewSince", 3, 2 * 1952, false},
        {"ShrankByRecords", 3, 5 * 1952, true},
        {"ShrankPastAChunk", 300, 301 * 1952, true},
        {"ShrankToNothing", 0, 1952, true},
    };
    for (const Row& r : rows) {
        const std::string path = folder.Path(r.name);
        test::WriteLargePool(path, r.records);
        // The descriptor and the claimed size go to ReadProfileTable separately, so a size the
        // file does not have can be claimed.
        auto fd = OpenRegularForReading(path);
        ASSERT_TRUE(fd.ok()) << r.name;
        auto table = ReadProfileTable(fd->Get(), r.claimed, path);
        if (r.changed) {
            ASSERT_FALSE(table.ok()) << r.name;
            EXPECT_EQ(table.error().Message(), path + ": the file changed while it was read")
                << r.name;
        } else {
            ASSERT_TRUE(table.ok()) << r.name << ": " << table.error().Message();
            EXPECT_EQ(static_cast<long long>(table->size()), r.claimed / 1952) << r.name;
        }
    }
}

TEST(ChangedWhileRead, AShortenedAttributeFileIsAnError) {
    test::ScratchFolder folder;
    const long long record = AttributeRecordSize;
    // Same rule as for pools, in attribute records. The files hold only zero bytes, so the
    // unchanged rows also show that such records read without error.
    struct Row {
        const char* name;
        long long bytes;   // in the file
        long long claimed; // the size the reading was told
        bool changed;
    } rows[] = {
        {"Whole", 20 * record, 20 * record, false},
        {"ShortAsSized", 5 * record, 5 * record, false},
        {"LongerThanTwenty", 25 * record, 25 * record, false},
        {"ShrankWithinTwenty", 5 * record, 10 * record, true},
        {"ShrankBelowTwentyFromMore", 5 * record, 30 * record, true},
    };
    for (const Row& r : rows) {
        const std::string path = folder.Path(std::string(r.name) + ".qca");
        test::WriteBytes(path, std::string(static_cast<std::size_t>(r.bytes), '\0'));
        auto fd = OpenRegularForReading(path);
        ASSERT_TRUE(fd.ok()) << r.name;
        auto table = ReadAttributeTable(fd->Get(), r.claimed, path);
        if (r.changed) {
            ASSERT_FALSE(table.ok()) << r.name;
            EXPECT_EQ(table.error().Message(), path + ": the file changed while it was read")
                << r.name;
        } else {
            EXPECT_TRUE(table.ok()) << r.name << ": " << table.error().Message();
        }
    }
}

TEST(OpenRegularForReading, MissingIsAnErrorOrNothingAsAsked) {
    test::ScratchFolder folder;
    const std::string path = folder.Path("Missing.qcp");
    // Fail turns a missing path into an error carrying the system's message. GiveNothing succeeds
    // with a descriptor that is not open.
    auto failed = OpenRegularForReading(path, IfMissing::Fail);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().Message(), path + ": No such file or directory");
    auto nothing = OpenRegularForReading(path, IfMissing::GiveNothing);
    ASSERT_TRUE(nothing.ok());
    EXPECT_FALSE(nothing->IsOpen());
}

TEST(OpenRegularForReading, GivesADescriptorThatBlocksAsUsual) {
    test::ScratchFolder folder;
    const std::string path = folder.Path("Plain.qcp");
    test::WriteBytes(path, "abc");
    auto fd = OpenRegularForReading(path);
    ASSERT_TRUE(fd.ok());
    // The descriptor comes back without O_NONBLOCK, so reads wait as on any file, and with
    // FD_CLOEXEC set, so it is not inherited across exec.
    EXPECT_EQ(::fcntl(fd->Get(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd->Get(), F_GETFD) & FD_CLOEXEC, 0);
}

} // namespace
} // namespace qc
