#include "simulator/TwinMatch.h"

#include "support/Pools.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qc {
namespace {

using test::Person;

// Twins (equal records) are taken one each, first come first; a namesake who differs is
// someone else, and a person not in the pool takes nothing.
TEST(TwinMatch, TakesOneEqualRecordEachInThePoolsOrder) {
    const ProfileRecord namesake = Person("Ames", "Jo", "Clerk");
    const std::vector<ProfileRecord> pool = {Person("Ames", "Jo"), namesake, Person("Ames", "Jo"),
                                             Person("Bell")};
    TwinMatch match(pool);
    EXPECT_EQ(match.Take(Person("Ames", "Jo")), std::optional<std::size_t>(0));
    EXPECT_EQ(match.Take(Person("Ames", "Jo")), std::optional<std::size_t>(2));
    EXPECT_EQ(match.Take(Person("Ames", "Jo")), std::nullopt); // both twins are taken
    EXPECT_EQ(match.Take(Person("Cole")), std::nullopt);
    EXPECT_EQ(match.Take(namesake), std::optional<std::size_t>(1));
    const std::vector<bool> taken = {match.Taken(0), match.Taken(1), match.Taken(2),
                                     match.Taken(3)};
    EXPECT_EQ(taken, (std::vector<bool>{true, true, true, false}));
}

} // namespace
} // namespace qc
