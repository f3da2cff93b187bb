/*
 * Checks ConvertPool, which copies a pool named with .cwp or .CWP to the .qcp beside it and points
 * the caller's path at the .qcp. Any other spelling is left as given and nothing is copied. An
 * existing .qcp is kept and used rather than overwritten, and the original file is never changed.
 * A failed copy leaves the path and folder as they were. After conversion, the next attribute load
 * creates the .qca from the legacy .cwa and keeps the .cwa.
 */
#include "pool/PoolConversion.h"

#include "pool/AttributeSet.h"
#include "pool/PoolState.h"
#include "support/TempFolder.h"

namespace qc {
namespace {

class PoolConversionTest : public test::TempFolder {
protected:
    // One record's worth of bytes plus a 4-byte tail, so the copy is checked byte for byte,
    // partial tail included.
    const std::string sibling_ = std::string(1952, 'S') + "tail";
};

TEST_F(PoolConversionTest, OnlyTheTwoSpellingsAreConvertedAndAnExistingCopyWins) {
    struct Case {
        const char* name;
        const char* existingQcp; // nullptr: none
        const char* expectedPath;
        bool copied;
    } cases[] = {
        {"Team.cwp", nullptr, "Team.qcp", true},  {"TEAM.CWP", nullptr, "TEAM.qcp", true},
        {"Team.cwp", "mine", "Team.qcp", false},  {"Team.Cwp", nullptr, "Team.Cwp", false},
        {"Team.qcp", nullptr, "Team.qcp", false},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder, so no earlier case's .qcp turns into an existing
        // copy.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        WriteBytes(Path(c.name), sibling_);
        // Every case name has a four-letter stem, so this gives its .qcp sibling.
        const std::string qcp = Path(std::string(c.name).substr(0, 4) + ".qcp");
        if (c.existingQcp)
            WriteBytes(qcp, c.existingQcp);
        std::string poolPath = Path(c.name);
        auto copied = ConvertPool(poolPath);
        ASSERT_TRUE(copied.ok()) << c.name;
        EXPECT_EQ(*copied, c.copied) << c.name;
        EXPECT_EQ(poolPath, Path(c.expectedPath)) << c.name;
        EXPECT_EQ(ReadBytes(Path(c.name)), sibling_) << c.name;
        if (c.existingQcp) {
            EXPECT_EQ(ReadBytes(qcp), c.existingQcp) << c.name;
        } else if (c.copied) {
            EXPECT_EQ(ReadBytes(qcp), sibling_) << c.name;
        } else if (std::string(c.name) != "Team.qcp") {
            EXPECT_FALSE(std::filesystem::exists(qcp)) << c.name;
        }
    }
}

TEST_F(PoolConversionTest, FailedCopyKeepsTheSiblingPath) {
    std::string poolPath = Path("Gone.cwp");
    EXPECT_FALSE(ConvertPool(poolPath).ok());
    EXPECT_EQ(poolPath, Path("Gone.cwp"));
    EXPECT_TRUE(Names().empty());
}

TEST_F(PoolConversionTest, NextAttributeLoadConvertsTheSiblingsAttributeFile) {
    WriteBytes(Path("Team.cwp"), sibling_);
    // Twenty blank legacy records, the first named Brisk, which the load must carry into the new
    // attribute table.
    std::string legacy(20 * LegacyAttributeRecordSize, ' ');
    legacy.replace(0, 5, "Brisk");
    WriteBytes(Path("Team.cwa"), legacy);
    PoolState p;
    p.PoolPath = Path("Team.cwp");
    ASSERT_TRUE(*ConvertPool(p.PoolPath));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Team.cwa", "Team.cwp", "Team.qcp"}));
    ASSERT_TRUE(LoadAttributeSet(p).ok());
    EXPECT_EQ(p.AttributeTable[0].Name.Text(), "Brisk");
    EXPECT_EQ(ReadBytes(Path("Team.cwa")), legacy);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Team.cwa", "Team.cwp", "Team.qca", "Team.qcp"}));
}

} // namespace
} // namespace qc
