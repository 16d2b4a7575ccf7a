// The window layer that menus are presented on, over the engine's view: it shows one screen
// full screen at a time and may hold the game-controller interaction flag of the game's container.
#pragma once

#include <memory>
#include <optional>

#include "MenuScreen.h"

class MenuHost {
public:
    virtual ~MenuHost() = default;

    // The screen stays up until it is dismissed or replaced.
    virtual void present(std::shared_ptr<const MenuScreen> screen) = 0;
    virtual void dismiss(const std::shared_ptr<const MenuScreen>& screen) = 0;

    // Whether game-controller input drives the menu instead of the game; absent when the game's
    // container takes no controller input at all.
    virtual std::optional<bool> controllerUserInteractionEnabled() const = 0;
    virtual void setControllerUserInteractionEnabled(bool enabled) = 0;
};
