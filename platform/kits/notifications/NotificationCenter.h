// The process's publish/subscribe channel. A post is delivered synchronously, on the posting
// thread, to every observer of its name registered when the post began; observers that need
// another thread hop there themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Notification.h"

namespace Kit {

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // The owner groups registrations so that they can be removed at once; it may be null.
    Token addObserver(const std::string& name, const void* owner, Observer observer);
    void removeObserver(Token token);
    void removeObservers(const void* owner);
    std::size_t observerCount(const std::string& name) const;

    void post(const Notification& notification);
    void post(const std::string& name, std::map<std::string, std::string> userInfo);

private:
    struct Registration {
        Token token;
        std::string name;
        const void* owner;
        std::shared_ptr<Observer> observer;
    };

    mutable std::mutex mutex_;
    std::vector<Registration> registrations_;
    Token nextToken_ = 1;
};

} // namespace Kit
