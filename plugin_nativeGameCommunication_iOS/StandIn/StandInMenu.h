// A menu host whose screens are one page of the UI kit: a button per level that sends the level
// to the game, and "Home". It stands in for the gallery and the download screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MenuHost.h"
#include "PluginGameCommunication.h"
#include "View.h"

class StandInMenu : public MenuHost, public std::enable_shared_from_this<StandInMenu> {
public:
    StandInMenu(std::vector<std::string> levelIds, std::shared_ptr<PluginGameCommunication> bridge);

    // The root view for a UI host: nothing until a screen is presented.
    UI::View body();
    // Called when the shown screen changes, so that the window paints again.
    void setChangeHandler(std::function<void()> changed) { changed_ = std::move(changed); }

    void present(std::shared_ptr<const MenuScreen> screen) override;
    void dismiss(const std::shared_ptr<const MenuScreen>& screen) override;
    std::optional<bool> controllerUserInteractionEnabled() const override { return controllerFlag_; }
    void setControllerUserInteractionEnabled(bool enabled) override { controllerFlag_ = enabled; }

    const std::shared_ptr<const MenuScreen>& shown() const { return shown_; }
    // The game's container takes controller input from the start; the flag says who gets it.
    void setControllerFlag(std::optional<bool> flag) { controllerFlag_ = flag; }

private:
    void choose(const std::string& id);
    void goHome();

    std::vector<std::string> levelIds_;
    std::shared_ptr<PluginGameCommunication> bridge_;
    std::shared_ptr<const MenuScreen> shown_;
    std::optional<bool> controllerFlag_;
    std::function<void()> changed_;
};
