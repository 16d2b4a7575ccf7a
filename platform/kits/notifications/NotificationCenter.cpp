/*
 * Keeps a list of callbacks under a mutex and calls those whose name equals the posted one. A post
 * walks the list from the front, so observers run in the order they registered. Registrations
 * leave the list by token or by owner.
 */
#include "NotificationCenter.h"

#include <algorithm>

namespace Kit {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, const void* owner, Observer observer)
{
    std::lock_guard lock(mutex_);
    Token token = nextToken_++;
    registrations_.push_back({ token, name, owner, std::make_shared<Observer>(std::move(observer)) });
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [token](const Registration& entry) { return entry.token == token; });
}

void NotificationCenter::removeObservers(const void* owner)
{
    std::lock_guard lock(mutex_);
    // Passing null removes every registration made without an owner.
    std::erase_if(registrations_, [owner](const Registration& entry) { return entry.owner == owner; });
}

std::size_t NotificationCenter::observerCount(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    return std::count_if(registrations_.begin(), registrations_.end(),
        [&name](const Registration& entry) { return entry.name == name; });
}

void NotificationCenter::post(const Notification& notification)
{
    // Observers run outside the lock so that they may post or register themselves.
    std::vector<std::shared_ptr<Observer>> observers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : registrations_) {
            if (entry.name == notification.name)
                observers.push_back(entry.observer);
        }
    }
    // The shared pointers keep each callable alive even if an observer removes itself or another
    // during the loop; one removed that way is still called in this post.
    for (const auto& observer : observers)
        (*observer)(notification);
}

void NotificationCenter::post(const std::string& name, std::map<std::string, std::string> userInfo)
{
    post(Notification { name, std::nullopt, std::move(userInfo) });
}

} // namespace Kit
