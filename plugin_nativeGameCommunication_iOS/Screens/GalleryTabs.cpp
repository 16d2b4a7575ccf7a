/*
 * Builds the menu's root view and its tab bar from the game's menu text. The GalleryTabView
 * constructor reads the settings, settles the first tab and merges the translations; its body then
 * puts the selection and search text into view state and hands bindings to MainTabView, which
 * makes one page per entry of tabPages. A change of tab reaches two handlers: the root writes the
 * tab's text form to a file, and the container answers Home by messaging the game and closing the
 * menu.
 */
#include "GalleryTabs.h"

#include <iostream>
#include <map>

#include <nlohmann/json.hpp>

#include "Context.h"
#include "DailyCalendarView.h"
#include "GalleryOptionWords.h"
#include "GalleryScreenRules.h"
#include "Localizer.h"
#include "QDBoundedJSON.h"
#include "MenuText.h"
#include "Views.h"

using namespace UI;

namespace {

// Written by GalleryTabView::body and read back by its constructor, so renaming it loses the tab
// stored before.
constexpr const char* storedTabFile = "GalleryTab";
constexpr const char* accentColorHex = "d8008e";

struct TabPage {
    GalleryOption option;
    const char* icon;
};

// The order here is the order in which MainTabView lists the tabs.
const std::vector<TabPage>& tabPages()
{
    static const std::vector<TabPage> pages = {
        { GalleryOption::home, "tab-home" },
        { GalleryOption::allPatterns, "tab-all-patterns" },
        { GalleryOption::dailyPatterns, "tab-daily-patterns" },
        { GalleryOption::aroundTheWorld, "tab-aow" },
        { GalleryOption::search, "tab-search" },
    };
    return pages;
}

// All or nothing: one entry that is not text, as in {"a": "x", "b": 1}, drops the whole set. The
// key is tested with contains first, because indexing a const json by a missing key is undefined.
std::map<std::string, std::string> translations(const nlohmann::json& json)
{
    std::map<std::string, std::string> entries;
    if (!json.is_object() || !json.contains("localizations") || !json["localizations"].is_object())
        return entries;
    for (const auto& [key, value] : json["localizations"].items()) {
        if (!value.is_string())
            return {};
        entries[key] = value.get<std::string>();
    }
    return entries;
}

} // namespace

View MainTabView::body(Context& context) const
{
    auto loading = context.state(showLoad);
    // A copy under the member's name, so the change handler below captures the pages themselves
    // and does not depend on this view still existing.
    const GalleryPages pages = this->pages;
    // Home gets an empty page, since choosing it closes the menu. A given dailyPage replaces the
    // calendar and receives no id here.
    const auto page = [&](GalleryOption option) -> View {
        if (option.value == GalleryOption::home)
            return Text("");
        if (option.value == GalleryOption::dailyPatterns) {
            if (pages.dailyPage)
                return pages.dailyPage(settings, loading.binding(), searchText);
            return View(DailyCalendarView { settings, loading.binding(), pages.services }).id("page-dailyPatterns");
        }
        return View(GalleryView { option, settings, loading.binding(), searchText, false, { 20, 20, 40, 20 }, pages.makeViewModel, pages.makeThumbnails, pages.documents })
            .id("page-" + GalleryOptionWords::textForm(option));
    };
    std::vector<TabItem<GalleryOption>> items;
    for (const auto& tab : tabPages()) {
        items.push_back({ tab.option, localized(GalleryOptionWords::tabTitle(tab.option)),
            Image(tab.icon).renderingTemplate().resizable().scaledToFit().frame(28.0, 28.0), page(tab.option) });
    }
    const auto presentation = context.environment().presentationMode;
    return TabView(selection, std::move(items))
        .onChange(selection.get(), std::function<void(const GalleryOption&)>([pages, presentation](const GalleryOption& chosen) {
            if (chosen.value != GalleryOption::home)
                return;
            std::cout << "home" << std::endl;
            pages.post("", "home");
            presentation.dismiss();
        }));
}

GalleryTabView::GalleryTabView(const std::string& menuJSON, GalleryPages pages)
    : pages(std::move(pages))
{
    const auto json = QDBoundedJSON::parse(menuJSON);
    try {
        if (!json.is_discarded())
            settings = json.get<Settings>();
    } catch (...) {
        settings = Settings {};
    }
    std::string word = settings.tab;
    // The stored tab counts only when the launch settings name none. The member is reached through
    // this-> because the parameter of the same name has been moved from. A read that throws leaves
    // the word empty, which parse takes as the All gallery.
    if (word.empty() && this->pages.documents) {
        try {
            word = this->pages.documents->readString(storedTabFile);
        } catch (...) {
            word.clear();
        }
    }
    initialSelection = GalleryOptionWords::parse(word);
    // Merged before any body runs, so the translations are in place when MainTabView asks for its
    // tab labels.
    Localizer::shared().merge(json.is_discarded() ? std::map<std::string, std::string> {} : translations(json));
}

// The size is the screen's longer side, but the corners lie further out: on 390 by 844 the
// diagonal is about 930, more than a circle 844 wide covers. Starting at scale 2 makes it 1688
// wide, enough for any shape, since a diagonal is at most about 1.42 times the longer side.
View BlackCircle::body(Context& context) const
{
    auto scale = context.state(2.0);
    return Circle().fill(Color::black()).frame(size, size).scaleEffect(*scale).animation(Animation::easeInOut(0.5)).onAppear([scale] { scale.set(0.0); }).id("black-circle");
}

View GalleryTabView::body(Context& context) const
{
    auto selection = context.state(initialSelection);
    auto searchText = context.state(settings.search);
    const Environment& environment = context.environment();
    const auto documents = pages.documents;
    auto catalogue = GameLevelProvider::shared();
    // Home is told to the game by the tab container alone; the root only stores the other tabs.
    View tabs = View(MainTabView { selection.binding(), settings, false, searchText.binding(), pages })
                    .statusBarHidden()
                    .accentColor(GalleryScreen::hexColor(accentColorHex).value_or(Color::systemBlue()))
                    .padding(Edge::top, GalleryScreen::isPad(environment) ? 25 : 0)
                    .onChange(*selection, std::function<void(const GalleryOption&)>([documents](const GalleryOption& chosen) {
                        // Storing Home could start the next menu on its empty page, so the tab
                        // chosen before it stays stored. Without documents nothing is kept, and a
                        // failed write is ignored.
                        if (chosen.value == GalleryOption::home || !documents)
                            return;
                        try {
                            documents->write(storedTabFile, GalleryOptionWords::textForm(chosen), false);
                        } catch (...) {
                        }
                    }));
    // Later layers lie on top: the black ground, the tabs, then the opening circle if the settings
    // ask for it.
    std::vector<View> layers;
    layers.push_back(Fill(Color::black()));
    layers.push_back(std::move(tabs));
    if (settings.overlay) {
        // Framed to the root's own size, so the circle (wider than the screen) leaves the layout alone.
        layers.push_back(GeometryReader([](const GeometryProxy& geometry) {
            const double width = geometry.size.width, height = geometry.size.height;
            return View(BlackCircle { std::max(width, height) }).ignoresSafeArea().frame(width, height);
        }));
    }
    return ZStack(StackOptions {}, std::move(layers)).background(Color::black()).ignoresSafeArea().onAppear([catalogue] {
        if (catalogue)
            catalogue->clearMostRecentCheckedLevelsDate();
    });
}
