/*
 * Checks PoolEvents subscriptions. Each On... call returns a Subscription that stops its follower
 * from being called once it is destroyed or replaced by an empty one. Ending one while news is
 * being sent stops it for that same news, and a Subscription may be ended after its PoolEvents is
 * gone.
 */
#include "pool/PoolEvents.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qc {
namespace {

TEST(PoolEvents, EveryFollowerIsToldUntilItsSubscriptionEnds) {
    PoolEvents events;
    std::string told;
    auto first = events.OnPoolChanged([&](bool has) { told += has ? "1+" : "1-"; });
    {
        const auto second = events.OnPoolChanged([&](bool) { told += "2"; });
        const auto attributes = events.OnAttributesChanged([&] { told += "a"; });
        events.PoolChanged(true);
        events.AttributesChanged();
    }
    events.PoolChanged(false);
    // Assigning an empty Subscription ends it just as destruction does, so the last PoolChanged
    // adds nothing.
    first = {};
    events.PoolChanged(true);
    // 1+, 2 and a come before the inner scope ends. After it only the first follower hears, 1-,
    // and after it is cleared nobody hears.
    EXPECT_EQ(told, "1+2a1-");
}

TEST(PoolEvents, AFollowerThatEndsAnotherDuringTheNewsKeepsItFromBeingCalled) {
    PoolEvents events;
    std::string told;
    std::optional<PoolEvents::Subscription> second;
    const auto first = events.OnPoolChanged([&](bool) {
        told += "1";
        second.reset(); // as a window closing in reaction to the news would
    });
    second.emplace(events.OnPoolChanged([&](bool) { told += "2"; }));
    events.PoolChanged(true);
    EXPECT_EQ(told, "1");
}

TEST(PoolEvents, ASubscriptionMayOutliveTheEvents) {
    std::optional<PoolEvents> events(std::in_place);
    auto follower = events->OnAttributesChanged([] {});
    events.reset();
    follower = {}; // must not touch the events that are gone
    SUCCEED();
}

} // namespace
} // namespace qc
