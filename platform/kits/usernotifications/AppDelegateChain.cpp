/*
 * Keeps a list of delegates as raw pointers it does not own, so a delegate must be removed before
 * it is destroyed; adding one twice keeps its first place.
 */
#include "AppDelegateChain.h"

#include <algorithm>

namespace Kit {

AppDelegateChain& AppDelegateChain::shared()
{
    static AppDelegateChain chain;
    return chain;
}

void AppDelegateChain::add(AppDelegate* delegate)
{
    if (std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end()) {
        delegates_.push_back(delegate);
    }
}

void AppDelegateChain::remove(AppDelegate* delegate)
{
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
}

void AppDelegateChain::forEach(const std::function<void(AppDelegate&)>& call) const
{
    // A copy: a delegate may leave the chain while it is called.
    const std::vector<AppDelegate*> delegates = delegates_;
    for (AppDelegate* delegate : delegates) {
        // Null is not filtered out, and a delegate removed during the round is still called.
        call(*delegate);
    }
}

} // namespace Kit
