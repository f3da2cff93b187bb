/*
 * Checks the byte layer of pool records: the Windows code page conversion both ways, the
 * fixed-width text fields built on it, and how profile and attribute records are encoded at their
 * file offsets. Decoding is tested on inputs of many lengths, with missing bytes read as zero. The
 * level scales are checked for lookups in both directions, with std::nullopt for unknown texts and
 * levels.
 */
#include "pool/Records.h"
#include "pool/Cp1252.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

// All 256 byte values, including those the code page leaves undefined, come back unchanged after
// passing through UTF-8.
TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, MapsTheHighRangeAndReplacesTheRest) {
    EXPECT_EQ(Cp1252ToUtf8("\x80\xE9\x81"), "\u20AC\u00E9\u0081");
    // U+4E2D has no byte in the code page, so it becomes '?', while the euro sign and é map to
    // 0x80 and 0xE9.
    EXPECT_EQ(Utf8ToCp1252("\u20AC\u00E9\u4E2D"), "\x80\xE9?");
}

TEST(Cp1252, MalformedUtf8BecomesQuestionMarks) {
    struct Case {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"\xC1\x81", "?"},         // overlong "A"
        {"\xE0\x80\xAF", "?"},     // overlong "/"
        {"\xED\xA0\x80", "?"},     // surrogate
        {"\xF4\x90\x80\x80", "?"}, // past U+10FFFF
        {"\xE2\x82", "?"},         // cut short
        {"a\xFF"
         "b",
         "a?b"},
        {"\xC2\x81", "\x81"}, // an undefined byte of the code page, kept
    };
    // Each malformed sequence yields a single '?', whatever its length, and the text around it is
    // kept.
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
}

TEST(FixedText, WindowsCodePageRoundTripsThroughTheField) {
    FixedText<12> field;
    // Eight characters become eight bytes, so four spaces pad the field to 12, and the unmappable
    // character reads back as '?'.
    field.Store("Zo\u00EB \u20AC\u0160\u4E2D");
    EXPECT_EQ(std::string(field.Bytes().data(), 12), "Zo\xEB \x80\x8A?     ");
    EXPECT_EQ(field.Text(), "Zo\u00EB \u20AC\u0160?");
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
    // Leading and trailing spaces are dropped before padding, and input longer than 12 bytes is
    // cut rather than refused.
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
    // The three 12-byte fields sit at 0, 12 and 24, so Notes begins at 36.
    EXPECT_EQ(std::string(bytes.data(), 12), "John        ");
    EXPECT_EQ(std::string(bytes.data() + 12, 12), "Smith       ");
    EXPECT_EQ(std::string(bytes.data() + 24, 12), "Clerk       ");
    EXPECT_EQ(bytes[36], 'n');
    EXPECT_EQ(bytes[1785], ' ');
    // Levels are two-byte little-endian: OwnLevels[0]=3 gives 03 00 at 1786, and OwnLevels[39]
    // lands at 1786 + 39*2 = 1864, right before CompatLevels.
    EXPECT_EQ(bytes[1786], 3);
    EXPECT_EQ(bytes[1787], 0);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1864]), 0xFE); // OwnLevels[39] = -2
    EXPECT_EQ(static_cast<unsigned char>(bytes[1865]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1866]), 0xFD); // CompatLevels[0] = -3
    // SetProfileFlags sets all three flags to -1 (FF FF) because both names and the position are
    // stored.
    for (int at : {1946, 1948, 1950}) {
        EXPECT_EQ(static_cast<unsigned char>(bytes[at]), 0xFF) << at;
        EXPECT_EQ(static_cast<unsigned char>(bytes[at + 1]), 0xFF) << at;
    }
    EXPECT_EQ(DecodeProfile(bytes), r);
}

// Readers take whatever a file holds: any length, any bytes.
TEST(Records, DecodeAnyLengthPadsWithZeros) {
    const std::string ones(4000, '\xFF');
    for (std::size_t length : {0u, 1u, 24u, 900u, 901u, 1950u, 1952u, 4000u}) {
        const ProfileRecord profile = DecodeProfile(std::span(ones.data(), length));
        // HasBothNames occupies bytes 1950-1951, so only lengths of at least 1952 read it as -1,
        // and shorter inputs leave it 0.
        EXPECT_EQ(profile.HasBothNames, length >= 1952 ? -1 : 0) << length;
        EXPECT_EQ(profile.FirstName.Bytes()[11], length >= 12 ? '\xFF' : '\0') << length;
        const AttributeRecord attribute = DecodeAttribute(std::span(ones.data(), length));
        // Occurrence ends at byte 26 and the 875-byte Description ends at 901, so its byte 874
        // sits at file offset 900.
        EXPECT_EQ(attribute.Occurrence, length >= 26 ? -1 : 0) << length;
        EXPECT_EQ(attribute.Description.Bytes()[874], length >= 901 ? '\xFF' : '\0') << length;
    }
}

TEST(AttributeRecord, EncodesAtTheFileOffsets) {
    AttributeRecord r;
    r.Name.Store("Creative");
    r.GeneralImportance = 3;
    r.Reserved = 0x1234;
    r.OwnLevelDefault = 1;
    r.CompatibilityDefault = -1;
    r.RelevanceBySelf = 2;
    r.InterpersonalRelevance = 0;
    r.Occurrence = -300; // outside its scale: kept as stored
    r.Description.Store("d");
    std::array<char, AttributeRecordSize> bytes{};
    EncodeAttribute(r, bytes);
    using namespace std::string_literals;
    // Each number after the 12-byte name takes two bytes, little-endian, so 0x1234 is 34 12 and
    // -300 is D4 FE.
    const std::string expected =
        "Creative    \x03\x00\x34\x12\x01\x00\xFF\xFF\x02\x00\x00\x00\xD4\xFE"s + "d" +
        std::string(874, ' ');
    EXPECT_EQ(std::string(bytes.data(), bytes.size()), expected);
    EXPECT_EQ(DecodeAttribute(bytes), r);
}

TEST(ProfileRecord, FlagsFollowTheStoredFields) {
    ProfileRecord r;
    r.LastName.Store("Smith");
    SetProfileFlags(r);
    // Only the last name is stored, so the record counts as in use while HasBothNames and
    // HasPosition stay 0.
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
