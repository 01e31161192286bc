#pragma once
// A move-only handle on a registration (a notification observer, a key-value
// observer, a preference observer). Destroying or resetting it removes the
// registration, so an owner that keeps its tokens as members is never called
// after it is gone.

#include <functional>
#include <utility>

namespace platform {

class ObservationToken {
public:
    ObservationToken() = default;
    explicit ObservationToken(std::function<void()> remove) : remove_(std::move(remove)) {}
    ObservationToken(ObservationToken&& other) noexcept : remove_(std::exchange(other.remove_, {})) {}
    ObservationToken& operator=(ObservationToken&& other) noexcept
    {
        if (this != &other) {
            reset();
            remove_ = std::exchange(other.remove_, {});
        }
        return *this;
    }
    ObservationToken(const ObservationToken&) = delete;
    ObservationToken& operator=(const ObservationToken&) = delete;
    ~ObservationToken() { reset(); }

    void reset()
    {
        if (auto remove = std::exchange(remove_, {}))
            remove();
    }
    // Gives up ownership: the registration then lives until removed another way.
    void release() { remove_ = {}; }
    bool isActive() const { return static_cast<bool>(remove_); }

private:
    std::function<void()> remove_;
};

} // namespace platform
