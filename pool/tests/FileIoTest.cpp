/*
 * Tests the POSIX file helpers: PreadFull and PwriteFull at an offset, and the descriptor owner
 * UniqueFd. Errors are reported as the path followed by the system's message.
 */
#include "pool/FileIo.h"

#include "support/TempFolder.h"

#include <fcntl.h>
#include <unistd.h>

namespace qc {
namespace {

// Each test gets its own temporary folder through Path().
class FileIoTest : public test::TempFolder {};

// Reading near the end returns the shorter count, and reading at or past the end returns zero
// bytes, not an error. For example, offset 8 with a 4-byte buffer gives "89".
TEST_F(FileIoTest, PreadFullStopsAtTheEndOfTheFileAndCountsTheBytes) {
    const std::string path = Path("ten");
    WriteBytes(path, "0123456789");
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.IsOpen());
    struct Case {
        off_t offset;
        std::string bytes;
    } cases[] = {{0, "0123"}, {3, "3456"}, {8, "89"}, {10, ""}, {20, ""}};
    for (const Case& c : cases) {
        std::string buffer(4, '\0');
        auto got = PreadFull(fd.Get(), buffer.data(), buffer.size(), c.offset, path);
        ASSERT_TRUE(got.ok()) << c.offset;
        EXPECT_EQ(buffer.substr(0, *got), c.bytes) << c.offset;
    }
}

TEST_F(FileIoTest, PwriteFullWritesAtTheOffsetOrNamesTheFile) {
    const std::string path = Path("six");
    WriteBytes(path, "abcdef");
    {
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(PwriteFull(fd.Get(), "xyz", 3, 2, path).ok());
        // The close is checked before reading the file back.
        ASSERT_TRUE(fd.Close(path).ok());
    }
    EXPECT_EQ(ReadBytes(path), "abxyzf");

    const UniqueFd readOnly(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // Writing through a read-only descriptor fails with EBADF, and the file stays "abxyzf".
    const Status status = PwriteFull(readOnly.Get(), "xyz", 3, 0, path);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().Message(), path + ": Bad file descriptor");
    EXPECT_EQ(ReadBytes(path), "abxyzf");
}

TEST_F(FileIoTest, CloseReportsAFailingCloseAndLetsGoOfTheDescriptor) {
    const std::string path = Path("f");
    WriteBytes(path, "x");
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.IsOpen());
    // Closed behind the owner's back, the owner's own close fails.
    ::close(fd.Get());
    // Even when closing fails, the owner lets go of the descriptor, so IsOpen() is false
    // afterwards.
    const Status status = fd.Close(path);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().Message(), path + ": Bad file descriptor");
    EXPECT_FALSE(fd.IsOpen());
}

} // namespace
} // namespace qc
