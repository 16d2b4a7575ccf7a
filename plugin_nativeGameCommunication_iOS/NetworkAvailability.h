// Whether the device is online, and "NetworkAvailabilityChanged" for each change of the network
// path. Until a path monitor is built here, the path's state is reported to it from outside.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class NetworkAvailability {
public:
    // Ends an observation when it goes away.
    class Observation {
    public:
        Observation() = default;
        Observation(std::weak_ptr<NetworkAvailability> owner, int key)
            : owner_(std::move(owner))
            , key_(key)
        {
        }
        Observation(Observation&& other) noexcept;
        Observation& operator=(Observation&& other) noexcept;
        ~Observation();

    private:
        void end();

        std::weak_ptr<NetworkAvailability> owner_;
        int key_ = -1;
    };

    static const std::shared_ptr<NetworkAvailability>& shared();
    explicit NetworkAvailability(bool connected = true)
        : connected_(connected)
    {
    }
    virtual ~NetworkAvailability() = default;

    virtual bool isConnected() const { return connected_; }
    bool isOffline() const { return !isConnected(); }

    // Observers of "NetworkAvailabilityChanged", called on the thread that reports the path.
    [[nodiscard]] static Observation observe(const std::shared_ptr<NetworkAvailability>& network,
        std::function<void()> changed);

    // A path update: prints "We're connected!" or "No connection." and tells every observer.
    void reportPath(bool satisfied);

private:
    std::atomic<bool> connected_;
    std::mutex mutex_;
    int nextKey_ = 0;
    std::map<int, std::function<void()>> observers_;
};
