/*
 * Table-driven tests of the text helpers. Each line-break case checks both directions, so the
 * stored and shown forms must round-trip; each fit case checks one cut.
 */
#include "editors/EditorText.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

struct LineBreakCase {
    const char* name;
    const char* shown;
    const char* stored;
};

// Cases print as their names: their texts hold line breaks and bytes beyond ASCII.
template <class Case>
requires requires(const Case& c) {
    c.name;
}
// Picked up by GoogleTest for any case type with a name, so failures print the name instead of the
// raw texts.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class LineBreaks : public ::testing::TestWithParam<LineBreakCase> {};

TEST_P(LineBreaks, ConvertBothWays) {
    EXPECT_EQ(StoredText(GetParam().shown), GetParam().stored);
    EXPECT_EQ(ShownText(GetParam().stored), GetParam().shown);
}

// The last argument turns case names into test names, so each name must stay a valid, unique
// identifier.
INSTANTIATE_TEST_SUITE_P(EditorText, LineBreaks,
                         ::testing::Values(LineBreakCase{"Empty", "", ""},
                                           LineBreakCase{"NoBreak", "a", "a"},
                                           LineBreakCase{"OneBreak", "a\nb", "a\r\nb"},
                                           LineBreakCase{"BreaksOnly", "\n\n", "\r\n\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FitCase {
    const char* name;
    const char* shown;
    std::size_t width;
    const char* fitted;
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, CountsStoredCharacters) {
    EXPECT_EQ(FitShownText(GetParam().shown, GetParam().width), GetParam().fitted);
}

// In BreakCountsTwo, "ab" costs 2 and the break costs 2, filling width 4 exactly. In Accents, each
// two-byte é counts once, so width 2 keeps é and t.
INSTANTIATE_TEST_SUITE_P(EditorText, Fit,
                         ::testing::Values(FitCase{"Exact", "abcd", 4, "abcd"},
                                           FitCase{"OneOver", "abcde", 4, "abcd"},
                                           FitCase{"BreakCountsTwo", "ab\ncd", 4, "ab\n"},
                                           // no half line break
                                           FitCase{"BreakAtTheEdge", "abc\nd", 4, "abc"},
                                           FitCase{"Accents", "\xc3\xa9t\xc3\xa9", 2, "\xc3\xa9t"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qc
