#include "editors/EditorText.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

struct LineBreakCase {
    const char* shown;
    const char* stored;
};

class LineBreaks : public ::testing::TestWithParam<LineBreakCase> {};

TEST_P(LineBreaks, ConvertBothWays) {
    EXPECT_EQ(StoredText(GetParam().shown), GetParam().stored);
    EXPECT_EQ(ShownText(GetParam().stored), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(EditorText, LineBreaks,
                         ::testing::Values(LineBreakCase{"", ""}, LineBreakCase{"a", "a"},
                                           LineBreakCase{"a\nb", "a\r\nb"},
                                           LineBreakCase{"\n\n", "\r\n\r\n"}));

struct FitCase {
    const char* shown;
    std::size_t width;
    const char* fitted;
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, CountsStoredCharacters) {
    EXPECT_EQ(FitShownText(GetParam().shown, GetParam().width), GetParam().fitted);
}

INSTANTIATE_TEST_SUITE_P(EditorText, Fit,
                         ::testing::Values(FitCase{"abcd", 4, "abcd"}, FitCase{"abcde", 4, "abcd"},
                                           FitCase{"ab\ncd", 4, "ab\n"},
                                           FitCase{"abc\nd", 4, "abc"}, // no half line break
                                           FitCase{"\xc3\xa9t\xc3\xa9", 2, "\xc3\xa9t"}));

} // namespace
} // namespace qc
