// The store's review prompt on this host: a stand-in that counts the requests; whether a
// prompt would come up is the store's choice, and this host's store never shows one.
#pragma once

#include <atomic>

namespace Kit {

class StoreReview {
public:
    static StoreReview& shared();

    void requestReview() { ++requests_; }
    int requestCount() const { return requests_.load(); }

private:
    std::atomic<int> requests_ { 0 };
};

} // namespace Kit
