/*
 * A table-driven test of StructureRule's eligibility. Each case gives a structure, the positions
 * members already hold, the positions of the remaining candidates and one candidate, and expects
 * Eligible to give the stated answer. Together the cases trace how held positions, a position
 * named twice, letter case and spacing, and positions missing from the pool's list change that
 * answer.
 */
#include "engine/Eligibility.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

struct EligibilityCase {
    const char* name;
    std::vector<std::string> structure;
    std::vector<const char*> members;   // positions held in the slots before the one filled
    std::vector<const char*> remaining; // positions of the remaining candidates
    const char* candidate;              // one of the remaining
    bool eligible;
};

// Lets gtest print a case by its name.
void PrintTo(const EligibilityCase& c, std::ostream* os) {
    *os << c.name;
}

class Eligibility : public ::testing::TestWithParam<EligibilityCase> {};

TEST_P(Eligibility, FollowsTheTeamAndTheRemainingCandidates) {
    const EligibilityCase& c = GetParam();
    // The list begins with one empty entry, then the five positions; "Chief" is deliberately
    // absent.
    std::vector<FixedText<12>> positionList(1);
    for (const char* position : {"A", "B", "X", "Clerk", "clerk"}) {
        positionList.emplace_back();
        positionList.back().Store(position);
    }
    StructureRule rule(c.structure, positionList);
    std::vector<int> held(rule.Kinds(), 0);
    // A member whose position the structure does not name gets a negative id and is not counted.
    for (const char* member : c.members)
        if (const int id = rule.IdOf(member); id >= 0)
            ++held[id];
    // Every remaining candidate is registered before the question is asked: whether a lacked
    // position presses depends on whether anyone left holds it, as NoHolderOfLackedPosition shows.
    for (const char* position : c.remaining)
        rule.AddCandidate(rule.IdOf(position));
    // Pressing is computed from the same held counts and handed in, as the placement does.
    EXPECT_EQ(rule.Eligible(held, rule.Pressing(held), rule.IdOf(c.candidate)), c.eligible);
}

// For example, with structure {B, B} and one B held, B is still lacked, so X must wait (false)
// while another B is eligible.
const EligibilityCase kCases[] = {
    {"EmptyStructure", {}, {}, {"A", "X"}, "X", true},
    {"SlotZeroOtherPosition", {"A", "B"}, {}, {"A", "B", "X"}, "X", false},
    {"SlotZeroHolderOfA", {"A", "B"}, {}, {"A", "B", "X"}, "A", true},
    {"SlotZeroHolderOfB", {"A", "B"}, {}, {"A", "B", "X"}, "B", true},
    {"HeldAIsNoLongerLacked", {"A", "B"}, {"A"}, {"A", "B"}, "A", false},
    {"HeldAStillLacksB", {"A", "B"}, {"A"}, {"A", "B"}, "B", true},
    {"BothHeldEveryoneEligible", {"A", "B"}, {"A", "B"}, {"A", "X"}, "X", true},
    {"NamedTwiceOneHeldStillLacked", {"B", "B"}, {"B"}, {"B", "X"}, "B", true},
    {"NamedTwiceOneHeldOthersWait", {"B", "B"}, {"B"}, {"B", "X"}, "X", false},
    {"NamedTwiceBothHeld", {"B", "B"}, {"B", "B"}, {"B", "X"}, "X", true},
    {"NoHolderOfLackedPosition", {"A"}, {}, {"X", "B"}, "X", true},
    {"SurplusHolderWhenNothingPresses", {"A", "B"}, {"A"}, {"A", "X"}, "A", true},
    {"CaseDiffers", {"Clerk"}, {}, {"clerk", "X"}, "X", true},
    {"CaseDiffersNotLacked", {"Clerk"}, {}, {"clerk", "Clerk"}, "clerk", false},
    {"SpacesIgnored", {" Clerk "}, {}, {"Clerk  ", "X"}, "X", false},
    {"NotInThePoolsPositions", {"Chief"}, {}, {"Chief", "X"}, "X", true},
};

// Tests are named after their cases, so the names must stay unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Eligibility, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qc
