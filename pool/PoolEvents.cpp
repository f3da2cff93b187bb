/*
 * Keeps the open pool's followers in a registry that PoolEvents owns through a shared pointer and
 * each Subscription watches through a weak pointer. Subscribing appends a follower with a fresh id
 * and one of its two callbacks. Telling calls each follower that has the callback for that event.
 * Destroying or reassigning a subscription erases its id, and once PoolEvents is gone the weak
 * pointer expires and Drop erases nothing.
 */
#include "pool/PoolEvents.h"

#include <algorithm>
#include <utility>

namespace qc {

struct PoolEvents::Subscription::Registry {
    struct Follower {
        int id;
        std::function<void(bool)> poolChanged;
        std::function<void()> attributesChanged;
    };
    std::vector<Follower> followers;
    // Starts at 1 because id 0, held by a default or moved-from Subscription, must match no
    // follower.
    int nextId = 1;

    // One follower may subscribe or unsubscribe another while it is being told: those
    // that joined wait for the next change, those that left are not called any more.
    template <class Call> void Tell(Call call) const {
        // The ids are copied first and each is looked up again before its call. A call may erase
        // or append followers, which would invalidate iterators into the vector.
        std::vector<int> ids;
        for (const Follower& f : followers)
            ids.push_back(f.id);
        for (int id : ids) {
            const auto found = std::find_if(followers.begin(), followers.end(),
                                            [&](const Follower& f) { return f.id == id; });
            if (found != followers.end())
                call(Follower(*found));
        }
    }
};

PoolEvents::Subscription::~Subscription() {
    Drop();
}

PoolEvents::Subscription::Subscription(Subscription&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}

PoolEvents::Subscription& PoolEvents::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Unregisters this subscription's own follower before taking over the other's.
        Drop();
        registry_ = std::move(other.registry_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void PoolEvents::Subscription::Drop() {
    if (auto registry = registry_.lock())
        std::erase_if(registry->followers, [&](const auto& f) { return f.id == id_; });
    registry_.reset();
    id_ = 0;
}

PoolEvents::PoolEvents() : registry_(std::make_shared<Subscription::Registry>()) {}

PoolEvents::~PoolEvents() = default;

PoolEvents::Subscription PoolEvents::OnPoolChanged(std::function<void(bool)> follower) {
    const int id = registry_->nextId++;
    // The other callback is null, so Tell skips this follower for the other kind of event.
    registry_->followers.push_back({id, std::move(follower), nullptr});
    return Subscription(registry_, id);
}

PoolEvents::Subscription PoolEvents::OnAttributesChanged(std::function<void()> follower) {
    const int id = registry_->nextId++;
    registry_->followers.push_back({id, nullptr, std::move(follower)});
    return Subscription(registry_, id);
}

void PoolEvents::PoolChanged(bool poolHasRecords) const {
    registry_->Tell([&](const auto& f) {
        if (f.poolChanged)
            f.poolChanged(poolHasRecords);
    });
}

void PoolEvents::AttributesChanged() const {
    registry_->Tell([](const auto& f) {
        if (f.attributesChanged)
            f.attributesChanged();
    });
}

} // namespace qc
