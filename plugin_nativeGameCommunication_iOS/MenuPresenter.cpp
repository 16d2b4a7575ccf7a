/*
 * Puts menu screens up on the host, answers levels requests with a notification, and gives
 * controller input to the menu while one is up. Showing a screen and looking up levels are posted
 * to the main queue, while forceClose acts at once on the calling thread, so what counts is when
 * the posted turn runs, not when the call was made. Levels files are awaited on the pool and the
 * answer is posted from there. Showing and closing share the screen now up and the cached
 * controller flag.
 */
#include "MenuPresenter.h"

#include <cstdio>

#include "BridgeMessage.h"
#include "GameLevelProvider.h"

std::shared_ptr<MenuPresenter> MenuPresenter::make()
{
    return make(Environment {});
}

std::shared_ptr<MenuPresenter> MenuPresenter::make(Environment environment)
{
    // The private constructor is out of reach of make_shared. The object must be owned by a
    // shared_ptr because present and requestLevels call shared_from_this.
    return std::shared_ptr<MenuPresenter>(new MenuPresenter(std::move(environment)));
}

MenuPresenter::MenuPresenter(Environment environment)
    : environment_(std::move(environment))
{
}

MenuPresenter::Levels MenuPresenter::sharedLevels()
{
    return Levels {
        [] { GameLevelProvider::shared()->clearMostRecentCheckedLevelsDate(); },
        [] { return GameLevelProvider::shared()->currentLevelsFilePath(); },
        [](const std::string& name) { return GameLevelProvider::shared()->namedLevelsFile(name); },
    };
}

void MenuPresenter::setViewController(std::shared_ptr<MenuHost> viewController)
{
    myCon_ = std::move(viewController);
}

void MenuPresenter::showMenu(const std::string& text)
{
    present(std::make_shared<const MenuScreen>(MenuScreen::gallery(text)));
}

void MenuPresenter::loadLevel(const std::string& text)
{
    present(std::make_shared<const MenuScreen>(MenuScreen::download(text)));
}

void MenuPresenter::present(std::shared_ptr<const MenuScreen> screen)
{
    // The screen is built at once (merging its texts); it goes up on a later main-queue turn.
    // A forceClose that comes before this turn finds nothing up, so the menu still goes up.
    environment_.mainQueue->post([self = shared_from_this(), screen] {
        // The host is read when the turn runs, so one set after showMenu but before this turn is
        // still used.
        if (!self->myCon_) {
            std::puts("No view controller set to present Menu.");
            return;
        }
        auto& host = *self->myCon_;
        // If the game's flag is false, the first menu caches false and sets true; a second menu
        // reads true but does not cache it, so forceClose still restores false.
        if (const auto enabled = host.controllerUserInteractionEnabled()) {
            // A menu already up keeps the flag the game had before any menu.
            if (!self->hostingController_)
                self->cachedUserInteraction_ = *enabled;
            host.setControllerUserInteractionEnabled(true);
        }
        if (self->hostingController_)
            host.dismiss(self->hostingController_);
        self->hostingController_ = screen;
        host.present(screen);
    });
}

void MenuPresenter::requestLevels(const std::string& text)
{
    environment_.mainQueue->post([self = shared_from_this(), text] {
        const auto& levels = self->environment_.levels;
        if (text.empty()) {
            if (levels.clearCheckedDates)
                levels.clearCheckedDates();
            auto path = levels.currentPath();
            // Waiting for the file may block, so it moves to the pool; the captured self keeps the
            // presenter alive until the answer is out.
            self->environment_.pool->post([self, path] {
                std::string answer;
                try {
                    answer = path.get();
                } catch (const std::exception&) {
                }
                self->answerLevels(answer);
            });
            return;
        }
        auto path = levels.namedPath(text);
        self->environment_.pool->post([self, path] {
            std::string answer;
            try {
                // A missing file and a failed lookup give the game the same answer, an empty path.
                answer = path.get().value_or("");
            } catch (const std::exception&) {
            }
            self->answerLevels(answer);
        });
    });
}

void MenuPresenter::answerLevels(const std::string& path)
{
    environment_.center->post(BridgeMessage::notificationName,
        { { BridgeMessage::messageKey, path }, { BridgeMessage::typeKey, "gameLevelsPath" },
            { BridgeMessage::fromKey, BridgeMessage::fromMenu } });
}

bool MenuPresenter::getCachedUserInteraction() const
{
    // False until a menu has recorded a flag; forceClose leaves the recorded value in place.
    return cachedUserInteraction_.value_or(false);
}

void MenuPresenter::forceClose()
{
    if (!myCon_) {
        std::puts("Invalid ViewController type for iOS/tvOS.");
        return;
    }
    if (!hostingController_)
        return;
    if (myCon_->controllerUserInteractionEnabled())
        myCon_->setControllerUserInteractionEnabled(cachedUserInteraction_.value_or(false));
    myCon_->dismiss(hostingController_);
    hostingController_.reset();
}
