/*
 * Keeps the last reported network state and calls the registered observers on each report, even
 * when the state has not changed. An Observation holds the network weakly together with its key,
 * and removes its observer when it is destroyed or assigned over.
 */
#include "NetworkAvailability.h"

#include <iostream>
#include <utility>

NetworkAvailability::Observation::Observation(Observation&& other) noexcept
    : owner_(std::move(other.owner_))
    , key_(std::exchange(other.key_, -1))
{
}

NetworkAvailability::Observation& NetworkAvailability::Observation::operator=(Observation&& other) noexcept
{
    if (this != &other) {
        // The observation held until now must end first, or its observer would stay registered
        // with no handle left to remove it.
        end();
        owner_ = std::move(other.owner_);
        key_ = std::exchange(other.key_, -1);
    }
    return *this;
}

NetworkAvailability::Observation::~Observation()
{
    end();
}

void NetworkAvailability::Observation::end()
{
    if (const auto owner = owner_.lock()) {
        std::lock_guard lock(owner->mutex_);
        owner->observers_.erase(key_);
    }
    owner_.reset();
}

const std::shared_ptr<NetworkAvailability>& NetworkAvailability::shared()
{
    static const auto network = std::make_shared<NetworkAvailability>();
    return network;
}

NetworkAvailability::Observation NetworkAvailability::observe(const std::shared_ptr<NetworkAvailability>& network,
    std::function<void()> changed)
{
    std::lock_guard lock(network->mutex_);
    const int key = network->nextKey_++;
    network->observers_.emplace(key, std::move(changed));
    return Observation(network, key);
}

void NetworkAvailability::reportPath(bool satisfied)
{
    // Stored before the observers run, so that isConnected already gives them the new state.
    connected_ = satisfied;
    std::cout << (satisfied ? "We're connected!" : "No connection.") << std::endl;
    std::map<int, std::function<void()>> observers;
    {
        std::lock_guard lock(mutex_);
        // Observers are called from a copy, outside the lock, because one that starts or ends an
        // observation locks the same mutex.
        observers = observers_;
    }
    for (auto& [key, observer] : observers)
        observer();
}
