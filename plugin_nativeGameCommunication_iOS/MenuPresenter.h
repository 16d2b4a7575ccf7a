// Presents the menus over the engine's view when the game asks, answers its levels requests, and
// keeps the game-controller interaction flag the game had before the menu came up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MainQueue.h"
#include "MenuHost.h"
#include "NotificationCenter.h"
#include "Task.h"
#include "TaskPool.h"

class MenuPresenter : public std::enable_shared_from_this<MenuPresenter> {
public:
    // Where levels files come from: the current one for "", else the named one; "" when none.
    struct Levels {
        std::function<void()> clearCheckedDates;
        std::function<Kit::Task<std::string>()> currentPath;
        std::function<Kit::Task<std::optional<std::string>>(const std::string&)> namedPath;
    };

    struct Environment {
        Kit::MainQueue* mainQueue = &Kit::MainQueue::shared();
        Kit::NotificationCenter* center = &Kit::NotificationCenter::defaultCenter();
        Levels levels = sharedLevels();
        // Waits for the levels file off the main thread.
        std::shared_ptr<Kit::TaskPool> pool = Kit::TaskPool::shared();
    };

    // The shared main queue, notification centre and level provider.
    static std::shared_ptr<MenuPresenter> make();
    static std::shared_ptr<MenuPresenter> make(Environment environment);
    static Levels sharedLevels();

    void setViewController(std::shared_ptr<MenuHost> viewController);
    void showMenu(const std::string& text);
    void loadLevel(const std::string& text);
    void requestLevels(const std::string& text);
    bool getCachedUserInteraction() const;
    void forceClose();

    const std::shared_ptr<MenuHost>& myCon() const { return myCon_; }
    const std::shared_ptr<const MenuScreen>& hostingController() const { return hostingController_; }
    std::optional<bool> cachedUserInteraction() const { return cachedUserInteraction_; }

private:
    explicit MenuPresenter(Environment environment);

    void present(std::shared_ptr<const MenuScreen> screen);
    void answerLevels(const std::string& path);

    Environment environment_;
    std::shared_ptr<MenuHost> myCon_;
    std::shared_ptr<const MenuScreen> hostingController_;
    std::optional<bool> cachedUserInteraction_;
};
