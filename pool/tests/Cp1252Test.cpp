/*
 * Tests the conversion between UTF-8 and the Windows-1252 code page. Cp1252Holds answers, for a
 * text or a single code point, whether the code page can store it. KeepCp1252 drops what cannot be
 * stored and reports the first character it dropped.
 */
#include "pool/Cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace qc {
namespace {

// `kept` is what KeepCp1252 returns, and `firstLeftOut` is the first dropped character in UTF-8,
// empty when nothing is dropped.
struct HoldCase {
    const char* utf8;
    bool held;
    const char* kept;
    const char* firstLeftOut;
};

// The five bytes the code page leaves undefined come back as the same C1 controls, so those
// controls are stored without loss and count as held.
const HoldCase kHoldCases[] = {
    {"", true, "", ""},
    {"Plain ASCII 123", true, "Plain ASCII 123", ""},
    {"Zo\u00EB", true, "Zo\u00EB", ""},
    {"\u20AC", true, "\u20AC", ""},
    {"\u0152uvre \u2013 \u201Cq\u201D \u2122", true, "\u0152uvre \u2013 \u201Cq\u201D \u2122", ""},
    {"\u0081\u008D\u008F\u0090\u009D", true, "\u0081\u008D\u008F\u0090\u009D", ""},
    {"\u0141ukasz", false, "ukasz", "\u0141"},
    {"\u03A9mega", false, "mega", "\u03A9"},
    {"\u65E5\u672C", false, "", "\u65E5"},
    {"a\U0001F600b", false, "ab", "\U0001F600"},
    {"Zo\u00EB \u0141\u03A9", false, "Zo\u00EB ", "\u0141"},
    {"A\xC1\x81", false, "A", "\uFFFD"},
};

TEST(Cp1252Holds, TellsWhichTextsTheCodePageStoresWhole) {
    for (const HoldCase& c : kHoldCases) {
        // A held text must survive the round trip through the code page exactly; any other text
        // must come back different.
        EXPECT_EQ(Cp1252Holds(std::string_view(c.utf8)), c.held) << c.utf8;
        if (c.held)
            EXPECT_EQ(Cp1252ToUtf8(Utf8ToCp1252(c.utf8)), c.utf8) << c.utf8;
        else
            EXPECT_NE(Cp1252ToUtf8(Utf8ToCp1252(c.utf8)), c.utf8) << c.utf8;
    }
}

// In the last case, the bytes C1 81 are not valid UTF-8, so the first left-out character is
// reported as U+FFFD. Whatever is kept must itself be held.
TEST(KeepCp1252, LeavesOutOnlyWhatTheCodePageCannotHold) {
    for (const HoldCase& c : kHoldCases) {
        const Cp1252Kept kept = KeepCp1252(c.utf8);
        EXPECT_EQ(kept.text, c.kept) << c.utf8;
        EXPECT_EQ(kept.firstLeftOut, c.firstLeftOut) << c.utf8;
        EXPECT_TRUE(Cp1252Holds(std::string_view(kept.text))) << c.utf8;
    }
}

struct CharacterCase {
    char32_t character;
    bool held;
};

TEST(Cp1252Holds, OneCharacter) {
    // U+0080 is not held because its byte in the code page stands for the euro sign. Surrogates,
    // U+FFFD and anything outside the code page's table are not held either.
    const CharacterCase cases[] = {
        {U'A', true},    {0x00, true},    {0x7F, true},    {0x80, false},    {0x81, true},
        {0x8D, true},    {0x8F, true},    {0x90, true},    {0x9D, true},     {0x9E, false},
        {0xA0, true},    {0xFF, true},    {0x20AC, true},  {0x0178, true},   {0x0100, false},
        {0x0141, false}, {0xD800, false}, {0xFFFD, false}, {0x1F600, false},
    };
    for (const CharacterCase& c : cases)
        EXPECT_EQ(Cp1252Holds(c.character), c.held)
            << std::hex << static_cast<unsigned>(c.character);
}

} // namespace
} // namespace qc
