// The layers over the root: a presented sheet or cover holds the presenter's content; an alert and an open menu
// are views the host builds itself, so they lay out, paint, hit-test and inspect like any other view.
#include "Host.h"

#include "MenuEntries.h"
#include "Views.h"

#include <algorithm>

namespace UI {

namespace {
Color surfaceColor(const Environment& env)
{
    return env.isDark() ? Color::white(0.11) : Color::whiteColor();
}

const Node* firstOf(const Node& node, Kind kind)
{
    if (node.kind == kind) {
        return &node;
    }
    for (const auto& child : node.children) {
        if (const Node* found = firstOf(*child, kind)) {
            return found;
        }
    }
    return nullptr;
}

// A menu entry is the first button or menu of the item's tree.
const Node* entryOf(const Node& node)
{
    if (node.kind == Kind::button || node.kind == Kind::menu) {
        return &node;
    }
    for (const auto& child : node.children) {
        if (const Node* found = entryOf(*child)) {
            return found;
        }
    }
    return nullptr;
}
}

const Node* menuIcon(const Node& entry)
{
    const Node* label = entry.kind == Kind::menu && !entry.children.empty() ? entry.children.front().get() : &entry;
    return firstOf(*label, Kind::image);
}

std::string menuTitle(const Node& entry)
{
    const Node* label = entry.kind == Kind::menu && !entry.children.empty() ? entry.children.front().get() : &entry;
    const Node* text = firstOf(*label, Kind::text);
    return text ? text->text : std::string {};
}

std::vector<const Node*> menuEntries(const Node& menu)
{
    std::vector<const Node*> entries;
    for (const auto& item : menu.menuItems) {
        if (const Node* entry = entryOf(*item)) {
            entries.push_back(entry);
        }
    }
    return entries;
}

std::optional<std::vector<const Node*>> menuEntriesAt(const Node& menu, const std::vector<std::string>& path)
{
    std::vector<const Node*> entries = menuEntries(menu);
    for (const auto& title : path) {
        const Node* sub = nullptr;
        for (const Node* entry : entries) {
            if (entry->kind == Kind::menu && menuTitle(*entry) == title) {
                sub = entry;
            }
        }
        if (!sub) {
            return std::nullopt;
        }
        entries = menuEntries(*sub);
    }
    return entries;
}

NodePtr Host::buildOverlay(const ActivePresentation& active, std::size_t index)
{
    const Presentation& p = active.presentation;
    Environment env = active.env;
    env.presentationMode = PresentationMode([binding = p.isPresented] { binding.set(false); });
    const Color surface = surfaceColor(env);
    View view;
    switch (p.type) {
    case Presentation::Type::sheet:
        // No interactive dismissal: only the binding (a close button, the presenter) ends a sheet.
        view = ZStack(Fill(Color::black().opacity(0.25)),
            VStack(StackOptions { {}, 0.0 }, Fill(Color::clear()).frame(std::nullopt, 40.0),
                View(p.content()).maxFrame(Alignment::top()).background(surface).cornerRadius(10)));
        break;
    case Presentation::Type::fullScreenCover:
        view = View(p.content()).maxFrame(Alignment::top()).background(surface);
        break;
    case Presentation::Type::alert: {
        std::vector<View> rows;
        std::vector<View> texts;
        texts.push_back(Text(p.title).font(Font::system(17, FontWeight::semibold)));
        if (!p.message.empty()) {
            texts.push_back(Text(p.message).font(Font::system(13)));
        }
        rows.push_back(VStack(StackOptions { {}, 4.0 }, std::move(texts)).multilineTextAlignment(TextAlignment::center).padding(16).frame(FrameSpec { {}, {}, {}, infinity, {}, {}, {} }));
        std::vector<AlertButton> buttons = p.buttons;
        if (buttons.empty()) {
            buttons.push_back({ "OK", ButtonRole::cancel, {} });
        }
        for (const auto& button : buttons) {
            rows.push_back(Fill(Color::white(0.5, 0.35)).frame(std::nullopt, 0.5));
            const Font font = Font::system(17, button.role == ButtonRole::cancel ? FontWeight::semibold : FontWeight::regular);
            View label = Text(button.title).font(font).frame(FrameSpec { {}, 44.0, {}, infinity, {}, {}, {} });
            if (button.role == ButtonRole::destructive) {
                label = std::move(label).foregroundColor(Color::rgb(1, 0.23, 0.19));
            }
            rows.push_back(Button([binding = p.isPresented, action = button.action] {
                binding.set(false);
                if (action) {
                    action();
                }
            },
                std::move(label), button.role));
        }
        view = ZStack(Fill(Color::black().opacity(0.4)), VStack(StackOptions { {}, 0.0 }, std::move(rows)).frame(270.0, std::nullopt).background(surface.opacity(0.97)).cornerRadius(14));
        break;
    }
    }
    return resolver_.resolveRoot(std::move(view), env, Resolver::combine(active.identity, "layer:" + std::to_string(index)));
}

NodePtr Host::buildMenu()
{
    const Node* menu = menuSource_;
    // Into the submenus chosen so far; a path that no longer leads anywhere shows the top level.
    const std::vector<const Node*> entries = menuEntriesAt(*menu, menuPath_).value_or(menuEntries(*menu));
    constexpr double rowHeight = 44;
    constexpr double margin = 8;
    constexpr double iconSize = 24;
    std::vector<View> rows;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Node& entry = *entries[i];
        const std::string title = menuTitle(entry);
        const bool submenu = entry.kind == Kind::menu;
        if (i > 0) {
            rows.push_back(Fill(Color::white(0.5, 0.3)).frame(std::nullopt, 0.5));
        }
        std::function<void()> choose;
        if (submenu) {
            choose = [this, title] {
                menuPath_.push_back(title);
                signal_->mark();
            };
        } else {
            choose = [this, action = entry.action] {
                closeMenu();
                if (action) {
                    action();
                }
            };
        }
        View trailing = EmptyView();
        if (submenu) {
            trailing = SystemImage("chevron.right").frame(12.0, 12.0);
        } else if (const Node* icon = menuIcon(entry)) {
            const Point shift = icon->mods.offset.value_or(Point {});
            View image = icon->image.type == ImageSource::Type::symbol ? SystemImage(icon->image.name) : Image(icon->image.name);
            trailing = std::move(image).renderingTemplate().resizable().scaledToFit().frame(iconSize, iconSize).offset(shift.x, 0);
        }
        // One line a row: a title too long for the menu is shortened, never wrapped.
        View row = HStack(StackOptions { Alignment::center(), 8.0 }, Text(title).font(Font::system(17)).lineLimit(1).frame(FrameSpec { {}, {}, {}, infinity, {}, {}, Alignment::leading() }), std::move(trailing))
                       .padding(Edge::horizontal, 16)
                       .frame(FrameSpec { {}, rowHeight, {}, infinity, {}, {}, Alignment::leading() });
        // A pressed row is lit, as menus do, so it never looks like a disabled (faded) one.
        View button = Button(std::move(choose), std::move(row)).buttonStyle(ButtonStyle::plain).disabled(entry.disabled).id(title);
        button.node()->pressedHighlight = menu->env.isDark() ? Color::white(1, 0.16) : Color::white(0, 0.1);
        rows.push_back(std::move(button));
    }

    // Anchored at its button: below it, or above it when there is more room there; aligned with the button's
    // leading edge, or its trailing edge when the button sits in the right half; always inside the window.
    const Rect label = menu->frame.offsetBy(menu->mods.offset ? menu->mods.offset->x : 0, menu->mods.offset ? menu->mods.offset->y : 0);
    const double width = std::max(1.0, std::min(280.0, size_.width - 2 * margin));
    const double content = static_cast<double>(entries.size()) * rowHeight + 0.5 * static_cast<double>(entries.empty() ? 0 : entries.size() - 1);
    const double below = size_.height - margin - (label.maxY() + 4);
    const double above = label.y - 4 - margin;
    const bool opensUp = content > below && above > below;
    double height = std::max(0.0, std::min(content, opensUp ? above : below));
    double y = opensUp ? label.y - 4 - height : label.maxY() + 4;
    if (height < std::min(content, 3 * rowHeight)) {
        // No room beside the button (it fills the window): over it, still inside the window.
        height = std::max(0.0, std::min(content, size_.height - 2 * margin));
        y = std::clamp(label.maxY() + 4, margin, std::max(margin, size_.height - margin - height));
    }
    const double preferredX = label.midX() > size_.width / 2 ? label.maxX() - width : label.x;
    const double x = std::clamp(preferredX, margin, std::max(margin, size_.width - width - margin));

    View list = VStack(StackOptions { Alignment::leading(), 0.0 }, std::move(rows));
    if (content > height) {
        list = ScrollView(Axis::vertical, std::move(list), true);
    }
    // The panel takes every tap inside it; only a tap outside closes the menu.
    View panel = std::move(list)
                     .frame(width, height)
                     .background(surfaceColor(menu->env).opacity(0.98))
                     .cornerRadius(12)
                     .onTapGesture([] {})
                     .shadow(Color::black().opacity(0.2), 8)
                     .offset(x, y)
                     .id("menu-panel");
    View view = ZStack(StackOptions { Alignment::topLeading(), {} }, Fill(Color::clear()).onTapGesture([this] { closeMenu(); }), std::move(panel));
    Environment env = menu->env;
    env.foregroundSet = false;
    return resolver_.resolveRoot(std::move(view), env, Resolver::combine(menuIdentity_, "menu:" + std::to_string(menuPath_.size())));
}

void Host::closeMenu()
{
    menuIdentity_ = 0;
    menuPath_.clear();
    signal_->mark();
}

} // namespace UI
