/*
 * Shows a simple menu page and reports what the user picks. shown_ is the state behind it: present
 * sets it, body draws from it, and dismiss, choose and goHome clear it. Each change is followed by
 * the change handler, if one is set, so that the host asks for body again.
 */
#include "StandInMenu.h"

#include "BridgeMessage.h"
#include "NotificationCenter.h"
#include "Views.h"

StandInMenu::StandInMenu(std::vector<std::string> levelIds, std::shared_ptr<PluginGameCommunication> bridge)
    : levelIds_(std::move(levelIds))
    , bridge_(std::move(bridge))
{
}

UI::View StandInMenu::body()
{
    if (!shown_)
        return UI::EmptyView();
    std::vector<UI::View> rows;
    const std::string title = shown_->kind == MenuScreen::Kind::gallery ? "Patterns" : "Level " + shown_->levelId;
    rows.push_back(UI::Text(title).id("menu-title"));
    for (const auto& id : levelIds_) {
        // A download screen offers just its own level; if that is not among levelIds_, only the
        // title and Home remain.
        if (shown_->kind == MenuScreen::Kind::download && id != shown_->levelId)
            continue;
        // The button holds a weak reference, so a view that is still around does not keep the menu
        // alive.
        std::weak_ptr<StandInMenu> weak = weak_from_this();
        rows.push_back(UI::Button(id, [weak, id] {
            if (auto self = weak.lock())
                self->choose(id);
        }).id("level-" + id));
    }
    std::weak_ptr<StandInMenu> weak = weak_from_this();
    rows.push_back(UI::Button("Home", [weak] {
        if (auto self = weak.lock())
            self->goHome();
    }).id("menu-home"));
    auto page = UI::VStack(UI::StackOptions {}, std::move(rows)).padding();
    return shown_->blackBackground ? std::move(page).background(UI::Color::black()) : std::move(page);
}

void StandInMenu::present(std::shared_ptr<const MenuScreen> screen)
{
    shown_ = std::move(screen);
    if (changed_)
        changed_();
}

void StandInMenu::dismiss(const std::shared_ptr<const MenuScreen>& screen)
{
    // Compares pointers, so a late dismiss for a screen that was already replaced leaves the new
    // one up.
    if (shown_ != screen)
        return;
    shown_.reset();
    if (changed_)
        changed_();
}

void StandInMenu::choose(const std::string& id)
{
    // Choosing a level for play closes the menu, as the gallery does.
    shown_.reset();
    if (changed_)
        changed_();
    bridge_->postMenuSelection(id);
}

void StandInMenu::goHome()
{
    shown_.reset();
    if (changed_)
        changed_();
    Kit::NotificationCenter::defaultCenter().post(BridgeMessage::notificationName,
        { { BridgeMessage::messageKey, "home" }, { BridgeMessage::typeKey, "" },
            { BridgeMessage::fromKey, BridgeMessage::fromMenu } });
}
