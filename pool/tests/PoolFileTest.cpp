#include "pool/PoolFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qc {
namespace {

namespace fs = std::filesystem;

class PoolFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qc-pool-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const char* name) const { return (dir_ / name).string(); }

    static ProfileRecord Person(const char* first) {
        ProfileRecord r;
        r.FirstName.Store(first);
        SetProfileFlags(r);
        return r;
    }

    fs::path dir_;
};

TEST_F(PoolFileTest, MissingFileIsAnEmptyPool) {
    EXPECT_EQ(*RecordCount(Path("none.qcp")), 0);
    EXPECT_TRUE(LoadProfileTable(Path("none.qcp"))->empty());
}

TEST_F(PoolFileTest, WriteAppendsAndDeleteKeepsOrder) {
    const std::string pool = Path("p.qcp");
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(WriteRecord(pool, n, Person(std::string(1, char('A' + n - 1)).c_str())).ok());
    EXPECT_EQ(*RecordCount(pool), 3);
    EXPECT_EQ(fs::file_size(pool), 3 * ProfileRecordSize);
    ASSERT_TRUE(DeleteRecord(pool, 2).ok());
    auto table = LoadProfileTable(pool);
    ASSERT_TRUE(table.ok());
    ASSERT_EQ(table->size(), 2u);
    EXPECT_EQ((*table)[0].FirstName.Text(), "A");
    EXPECT_EQ((*table)[1].FirstName.Text(), "C");
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename(), "p.qcp");
}

TEST_F(PoolFileTest, PartialTrailingRecordIsNotARecord) {
    const std::string pool = Path("p.qcp");
    ASSERT_TRUE(WriteRecord(pool, 1, Person("A")).ok());
    std::ofstream(pool, std::ios::app | std::ios::binary) << std::string(100, 'x');
    EXPECT_EQ(*RecordCount(pool), 1);
    EXPECT_EQ(LoadProfileTable(pool)->size(), 1u);
}

TEST_F(PoolFileTest, ReadPastTheEndGivesTheEmptyRecordAndCreatesAMissingFile) {
    const std::string pool = Path("new.qcp");
    auto record = ReadRecord(pool, 1);
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(*record, ProfileRecord{});
    EXPECT_TRUE(fs::exists(pool));
    EXPECT_EQ(fs::file_size(pool), 0u);
}

TEST_F(PoolFileTest, AppendRecordsGraftsInSourceOrder) {
    const std::string pool = Path("p.qcp");
    const std::string source = Path("s.cwp");
    ASSERT_TRUE(WriteRecord(pool, 1, Person("A")).ok());
    ASSERT_TRUE(WriteRecord(source, 1, Person("B")).ok());
    ASSERT_TRUE(WriteRecord(source, 2, Person("C")).ok());
    ASSERT_TRUE(AppendRecords(pool, source).ok());
    auto table = LoadProfileTable(pool);
    ASSERT_EQ(table->size(), 3u);
    EXPECT_EQ((*table)[2].FirstName.Text(), "C");
}

TEST(PoolPaths, FileNameAndFolder) {
    EXPECT_EQ(FileNameOf("/pools/Sales.qcp", true), "Sales.qcp");
    EXPECT_EQ(FileNameOf("/pools/Sales.qcp", false), "Sales");
    EXPECT_EQ(FileNameOf("Sales.qcp", true), "Sales.qcp");
    EXPECT_EQ(FolderOf("/pools/Sales.qcp"), "/pools");
    EXPECT_EQ(FolderOf("Sales.qcp"), "");
}

} // namespace
} // namespace qc
