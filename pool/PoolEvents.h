#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace qc {

// Tells whoever follows the open pool that it changed: the main window, the profile
// editor and, for a test, a recorder. Followers register for as long as they hold the
// returned Subscription, so a window or editor that goes away can never be called back.
class PoolEvents {
public:
    // Unregisters its follower when destroyed; safe to outlive the PoolEvents.
    class [[nodiscard]] Subscription {
    public:
        Subscription() = default;
        ~Subscription();
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

    private:
        friend class PoolEvents;
        struct Registry;
        Subscription(std::weak_ptr<Registry> registry, int id) : registry_(registry), id_(id) {}
        void Drop();

        std::weak_ptr<Registry> registry_;
        int id_ = 0;
    };

    PoolEvents();
    ~PoolEvents();
    PoolEvents(const PoolEvents&) = delete;
    PoolEvents& operator=(const PoolEvents&) = delete;

    // The pool's profiles were read again (the list, the grid and the controls are new).
    Subscription OnPoolChanged(std::function<void(bool poolHasRecords)> follower);
    // The pool's attribute set and position list were read again.
    Subscription OnAttributesChanged(std::function<void()> follower);

    void PoolChanged(bool poolHasRecords) const;
    void AttributesChanged() const;

private:
    std::shared_ptr<Subscription::Registry> registry_;
};

} // namespace qc
