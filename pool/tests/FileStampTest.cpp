#include "pool/FileStamp.h"

#include "pool/StampedRead.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qc {
namespace {

using FileStampTest = test::TempFolder;

constexpr std::size_t kAll = 1 << 20;

// Writes `bytes` over the start of the file, in place, and sets its access and
// modification times back to what they were: what a writer leaves that works within one
// tick of the file system's clock, or that restores the times as cp -p and touch -r do.
void RewriteInPlaceKeepingTheTimes(const std::string& path, const std::string& bytes) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::close(fd), 0);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    ASSERT_EQ(now.st_size, st.st_size);
    ASSERT_EQ(now.st_mtim.tv_sec, st.st_mtim.tv_sec);
    ASSERT_EQ(now.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
}

TEST_F(FileStampTest, AnUnchangedFileStampsTheSameAndReadingItChangesNothing) {
    const std::string path = Path("Pool.qca");
    WriteBytes(path, "attributes");
    EXPECT_EQ(*StampOf(path), *StampOf(path));
    const FileStamp first = *ContentStampOf(path, kAll);
    EXPECT_EQ(*ContentStampOf(path, kAll), first);
    EXPECT_EQ(*StampOf(path), *StampOf(path));
    EXPECT_NE(first.content, 0u);
}

TEST_F(FileStampTest, TellsARewriteInPlaceOfTheSameSizeWithItsTimesSetBack) {
    const std::string path = Path("Pool.qca");
    WriteBytes(path, "attributes");
    const FileStamp plain = *StampOf(path);
    const FileStamp content = *ContentStampOf(path, kAll);
    RewriteInPlaceKeepingTheTimes(path, "ATTRIBUTES");
    EXPECT_NE(*StampOf(path), plain);
    EXPECT_NE(*ContentStampOf(path, kAll), content);
    // The bytes alone tell it, where even the change time stays within its tick.
    EXPECT_NE(ContentStampOf(path, kAll)->content, content.content);
}

TEST_F(FileStampTest, ContentCoversTheFirstBytesOnly) {
    const std::string path = Path("Pool.qca");
    WriteBytes(path, "attributes");
    const std::uint64_t head = ContentStampOf(path, 4)->content;
    RewriteInPlaceKeepingTheTimes(path, "attrIBUTES");
    EXPECT_EQ(ContentStampOf(path, 4)->content, head);
    RewriteInPlaceKeepingTheTimes(path, "Attr");
    EXPECT_NE(ContentStampOf(path, 4)->content, head);
}

TEST_F(FileStampTest, AMissingFileStampsAsMissingAndAFifoIsNotRead) {
    const FileStamp missing = *ContentStampOf(Path("none.qca"), kAll);
    EXPECT_FALSE(missing.exists);
    EXPECT_EQ(missing, FileStamp{});
    // A FIFO is not read, which would wait for a writer for ever.
    const std::string fifo = Path("fifo.qca");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto stamp = ContentStampOf(fifo, kAll);
    ASSERT_TRUE(stamp);
    EXPECT_TRUE(stamp->exists);
    EXPECT_EQ(stamp->content, 0u);
}

// A reading between two stamps keeps the stamp only of a file that stayed one version
// throughout; a pool that the reading made (missing, then empty) was one version too, an
// attribute file made so was not. A file that cannot be stamped first is not read.
TEST_F(FileStampTest, AReadingIsStampedOnlyWhenItsFileStayedOneVersion) {
    const struct {
        const char* name;
        const Stamping& stamping;
        bool existsBefore;
        std::string during; // written over the file while it is read; "-" for nothing
        bool stamped;
    } cases[] = {
        {"unchanged pool", PoolStamping, true, "-", true},
        {"pool rewritten", PoolStamping, true, "efgh", false},
        {"pool made empty by the reading", PoolStamping, false, "", true},
        {"pool made with people", PoolStamping, false, "people", false},
        {"unchanged attributes", AttributeStamping, true, "-", true},
        {"attributes rewritten in place", AttributeStamping, true, "xyzw", false},
        {"attributes made empty", AttributeStamping, false, "", false},
    };
    for (const auto& c : cases) {
        const std::string path = Path(std::string(c.name) + ".file");
        if (c.existsBefore)
            WriteBytes(path, "abcd");
        bool read = false;
        auto reading = ReadStamped(path, c.stamping, [&]() -> Status {
            read = true;
            if (c.during != "-") {
                if (c.existsBefore)
                    RewriteInPlaceKeepingTheTimes(path, c.during);
                else
                    WriteBytes(path, c.during);
            }
            return {};
        });
        ASSERT_TRUE(reading.ok()) << c.name;
        EXPECT_TRUE(read) << c.name;
        EXPECT_EQ(reading->Stamp.has_value(), c.stamped) << c.name;
        if (reading->Stamp)
            EXPECT_EQ(*reading->Stamp, *c.stamping.Take(path)) << c.name;
        else
            EXPECT_EQ(reading->Unstamped.Message(), path + ": " + c.stamping.ChangedWhileRead)
                << c.name;
    }
    WriteBytes(Path("plain"), "x");
    bool read = false;
    auto unstampable = ReadStamped(Path("plain/pool.qcp"), PoolStamping, [&] {
        read = true;
        return Status();
    });
    EXPECT_FALSE(unstampable.ok());
    EXPECT_FALSE(read);
}

} // namespace
} // namespace qc
