/*
 * Runs levels lookups on the provider's own pool for their effect on its store, and gives back a
 * task to wait on instead of a path.
 */
#include "RequestGameLevelsNotification.h"

RequestGameLevelsNotification::RequestGameLevelsNotification(std::shared_ptr<GameLevelProvider> provider)
    : provider_(std::move(provider))
{
}

RequestGameLevelsNotification& RequestGameLevelsNotification::shared()
{
    static RequestGameLevelsNotification instance(GameLevelProvider::shared());
    return instance;
}

Kit::Task<void> RequestGameLevelsNotification::requestLevels(const std::string& name, bool clearCheckedDates)
{
    // The task holds its own reference to the provider, so it does not depend on this object
    // staying alive.
    return provider_->pool()->spawn([provider = provider_, name, clearCheckedDates] {
        if (name.empty()) {
            if (clearCheckedDates)
                provider->clearMostRecentCheckedLevelsDate();
            provider->currentLevelsFilePath().wait();
            return;
        }
        // A named file that cannot be fetched is ignored, so the waiting caller simply goes on.
        try {
            provider->namedLevelsFile(name).get();
        } catch (const std::exception&) {
        }
    });
}

Kit::Task<void> RequestGameLevelsNotification::requestLevels(const std::string& name)
{
    return shared().requestLevels(name, true);
}
