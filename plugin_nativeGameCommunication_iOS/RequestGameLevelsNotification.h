// Brings the current levels file (or a named one) into the level provider's store before the menu
// hands a level to the game. Never fails.
#pragma once

#include <memory>
#include <string>

#include "GameLevelProvider.h"
#include "Task.h"

class RequestGameLevelsNotification {
public:
    explicit RequestGameLevelsNotification(std::shared_ptr<GameLevelProvider> provider);
    virtual ~RequestGameLevelsNotification() = default;

    static RequestGameLevelsNotification& shared();

    // An empty name means the current levels file; the checked dates are cleared first only for it.
    virtual Kit::Task<void> requestLevels(const std::string& name, bool clearCheckedDates);
    static Kit::Task<void> requestLevels(const std::string& name);

private:
    std::shared_ptr<GameLevelProvider> provider_;
};
