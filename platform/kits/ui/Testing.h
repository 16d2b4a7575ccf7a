// Drives a hosted view tree in tests: finds nodes, taps them as the pointer would, answers alerts and menus,
// selects tabs, types into search fields, and explains failures with a dump of the tree.
#pragma once

#include "Host.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace UI::Testing {

class TestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AlertInfo {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};

class TestHost {
public:
    explicit TestHost(std::function<View()> root, Size size = { 390, 844 }, double scale = 1, Environment environment = {}, HostOptions options = {});

    Host& host() { return host_; }
    // Runs the main queue and the host until neither has work left.
    void drain();

    // The first shown node that matches (layers from the top down, each in tree order); throws TestError otherwise.
    const Node& find(Kind kind) const;
    const Node& findText(const std::string& text) const;
    const Node& findImage(const std::string& name) const;
    const Node& findId(const std::string& id) const;
    const Node* first(const std::function<bool(const Node&)>& match) const;
    std::vector<const Node*> all(const std::function<bool(const Node&)>& match) const;

    // Taps the node's tap target (the node or its nearest enclosing one) at the middle of its drawn frame.
    // Throws when there is no target, when the target is disabled, or when something else lies over it.
    void tap(const Node& node);
    void tapText(const std::string& text) { tap(findText(text)); }

    std::vector<AlertInfo> alerts() const;
    // Answers the topmost alert with the button of that title.
    void dismissAlert(const std::string& button);

    // The titles of a menu's entries; a path names submenus on the way.
    std::vector<std::string> menuItems(const Node& menu, const std::vector<std::string>& path = {});
    // Opens the menu and chooses the item at the end of the path of titles.
    void chooseMenuItem(const Node& menu, const std::vector<std::string>& path);

    void selectTab(const std::string& title);
    // Taps the search field and types the text.
    void type(const Node& field, const std::string& text);
    // Drags from a point by a distance, in points.
    void drag(Point from, double dx, double dy);

    const std::vector<ScrollLogEntry>& scrollLog() const { return host_.scrollLog(); }
    // One line per shown node: kind, identity path, frame and what it shows.
    std::string dump() const;
    bool writePNG(const std::string& path) { return host_.writePNG(path); }
    // The colour of a painted pixel, straight RGBA from 0 to 255, at a point.
    std::array<int, 4> pixel(Point point);

private:
    [[noreturn]] void fail(const std::string& message) const;
    Point drawnCentre(const Node& node) const;
    const Node* owningTarget(const Node& node) const;

    Host host_;
};

std::string describe(const Node& node);

} // namespace UI::Testing
