#include "pool/Records.h"
#include "pool/Cp1252.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, MapsTheHighRangeAndReplacesTheRest) {
    EXPECT_EQ(Cp1252ToUtf8("\x80\xE9\x81"), "\u20AC\u00E9\u0081");
    EXPECT_EQ(Utf8ToCp1252("\u20AC\u00E9\u4E2D"), "\x80\xE9?");
}

TEST(FixedText, StoresTrimmedAndPaddedAndCutToWidth) {
    struct Case {
        const char* input;
        const char* bytes;
    } cases[] = {
        {"Anna", "Anna        "},
        {"  Anna  ", "Anna        "},
        {"Abcdefghijkl", "Abcdefghijkl"},  // 12 characters: no trailing space
        {"Abcdefghijklm", "Abcdefghijkl"}, // 13 characters: cut
        {"", "            "},
    };
    for (const Case& c : cases) {
        FixedText<12> field;
        field.Store(c.input);
        EXPECT_EQ(std::string(field.Bytes().data(), 12), c.bytes) << c.input;
    }
}

TEST(FixedText, EmptyRecordHoldsNoCharacters) {
    FixedText<12> field;
    EXPECT_EQ(field.Text(), "");
    EXPECT_EQ(field.Stored(), "");
}

TEST(ProfileRecord, EncodesAtTheFileOffsets) {
    ProfileRecord r;
    r.FirstName.Store("John");
    r.LastName.Store("Smith");
    r.Position.Store("Clerk");
    r.Notes.Store("n");
    r.OwnLevels[0] = 3;
    r.OwnLevels[39] = -2;
    r.CompatLevels[0] = -3;
    SetProfileFlags(r);
    std::array<char, ProfileRecordSize> bytes{};
    EncodeProfile(r, bytes);
    EXPECT_EQ(std::string(bytes.data(), 12), "John        ");
    EXPECT_EQ(std::string(bytes.data() + 12, 12), "Smith       ");
    EXPECT_EQ(std::string(bytes.data() + 24, 12), "Clerk       ");
    EXPECT_EQ(bytes[36], 'n');
    EXPECT_EQ(bytes[1785], ' ');
    EXPECT_EQ(bytes[1786], 3);
    EXPECT_EQ(bytes[1787], 0);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1864]), 0xFE); // OwnLevels[39] = -2
    EXPECT_EQ(static_cast<unsigned char>(bytes[1865]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1866]), 0xFD); // CompatLevels[0] = -3
    for (int at : {1946, 1948, 1950}) {
        EXPECT_EQ(static_cast<unsigned char>(bytes[at]), 0xFF) << at;
        EXPECT_EQ(static_cast<unsigned char>(bytes[at + 1]), 0xFF) << at;
    }
    EXPECT_EQ(DecodeProfile(bytes), r);
}

TEST(ProfileRecord, FlagsFollowTheStoredFields) {
    ProfileRecord r;
    r.LastName.Store("Smith");
    SetProfileFlags(r);
    EXPECT_EQ(r.InUse, -1);
    EXPECT_EQ(r.HasBothNames, 0);
    EXPECT_EQ(r.HasPosition, 0);
}

TEST(LevelScales, TextsBothWays) {
    EXPECT_EQ(TextOfLevel(Scale::Compatibility, -3), "Extremely Negative");
    EXPECT_EQ(LevelOfText(Scale::Occurrence, "Does Not Occur"), 0);
    EXPECT_EQ(LevelOfText(Scale::Importance, "none"), std::nullopt);
    EXPECT_EQ(TextOfLevel(Scale::Relevance, 4), std::nullopt);
    EXPECT_EQ(LevelTexts(Scale::Compatibility).front().value, 3);
}

} // namespace
} // namespace qc
