/*
 * Checks that a chart request comes back unchanged after encoding and decoding, and that decoding
 * refuses bytes that are not exactly one whole request.
 */
#include "simulator/ChartRequest.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

// What the tool sends its drawing program comes back whole, whatever bytes the texts hold.
TEST(ChartRequest, RoundTrips) {
    // The cases cover a chart with no teams, a team with no average and no gains, and texts
    // holding spaces, line breaks, digits and dashes.
    const ChartRequest cases[] = {
        {{}, "Gains.png"},
        {{{{"Team 1", 12, {-5, 30, 11}, 3}, {"Team 2", std::nullopt, {}, 2}}, -4}, "a b.svg"},
        {{{{"Team\n1 ", -100, {}, 0}}, std::nullopt}, "/tmp/line\nbreak 7 - .svg"},
    };
    for (const ChartRequest& request : cases) {
        const auto decoded = DecodeChartRequest(EncodeChartRequest(request));
        ASSERT_TRUE(decoded) << request.path;
        EXPECT_EQ(*decoded, request) << request.path;
    }
}

TEST(ChartRequest, RefusesWhatIsNoWholeRequest) {
    const std::string whole =
        EncodeChartRequest({{{{"Team 1", 12, {-5, 30}, 2}}, 12}, "Gains.svg"});
    // The whole request cut short by one byte, or with bytes after it, must fail just as empty
    // input, a number too large to hold and other fragments do.
    const std::string cases[] = {
        "",
        whole.substr(0, whole.size() - 1),
        whole + "7 ",
        "9 Gains.svg- 1 ",
        "9 Gains.svg- 99999999999999999999 ",
        "x",
    };
    for (const std::string& bytes : cases)
        EXPECT_FALSE(DecodeChartRequest(bytes)) << bytes;
}

} // namespace
} // namespace qc
