// Hosts a view tree: rebuilds it when its state changes, lays it out for a pixel size and scale, runs the life
// cycle, paints it into a premultiplied bitmap with a damaged rectangle, and takes pointer, wheel and key input
// that it hit-tests against the layout. Presentations (sheets, covers, alerts, open menus) are layers over the root.
#pragma once

#include "AssetCatalog.h"
#include "Layout.h"
#include "Painter.h"
#include "Resolver.h"
#include "TextLayout.h"

#include "Clock.h"
#include "MainQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace UI {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

struct ScrollLogEntry {
    std::string id;
    std::optional<UnitPoint> anchor;
    bool found = false;
    double offset = 0; // the scroll view's offset afterwards
};

enum class Key { backspace,
    enter,
    escape };

struct HostOptions {
    Kit::MainQueue* queue = nullptr; // default: the shared main queue
    std::shared_ptr<Kit::Clock> clock; // default: the system clock
    std::shared_ptr<AssetCatalog> assets;
    std::shared_ptr<TextSystem> text;
};

class Host {
public:
    Host(std::function<View()> root, Environment environment = {}, HostOptions options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void setSize(int pixelWidth, int pixelHeight, double scale);
    Size size() const { return size_; }
    double scale() const { return scale_; }
    const Environment& environment() const { return environment_; }
    void setEnvironment(Environment environment);
    // The device turned: the environment follows and the views that watch rotation hear of it.
    void rotate(Orientation orientation);
    // What dismissing the root presentation does (the menu closes).
    void setDismissHandler(std::function<void()> dismiss);

    // Rebuilds, lays out and runs the life cycle while state is dirty. True when anything changed.
    bool update();
    bool isDirty() const { return signal_->dirty; }
    void markDirty() { signal_->mark(); }

    // Paints what changed since the last paint; returns the damaged pixels (empty when nothing changed).
    PixelRect paint();
    cairo_surface_t* surface() const { return drawingSurface(); }
    // Premultiplied RGBA bytes of a rectangle, rows tightly packed.
    std::vector<std::uint8_t> copyRGBA(PixelRect rect) const;
    bool writePNG(const std::string& path);

    // Input, positions in pixels of the bitmap. Wheel amounts are in notches, positive towards the start.
    void pointerDown(double x, double y);
    void pointerMove(double x, double y);
    void pointerUp(double x, double y);
    void wheel(double dx, double dy, double x, double y);
    void textInput(const std::string& text);
    void keyPress(Key key);

    // The laid-out layers, bottom first: the root, then each presentation and an open menu.
    std::vector<const Node*> layers() const;
    const Node* root() const { return root_.get(); }
    // The tap target under a point in points (the topmost layer only), or null.
    const Node* targetAt(Point point) const;
    // Taps a target as the pointer would; false when it refuses (disabled).
    bool activate(const Node& target);
    const std::vector<ScrollLogEntry>& scrollLog() const { return scrollLog_; }
    const std::vector<ActivePresentation>& presentations() const { return presentations_; }
    const Node* openMenu() const { return menuLayer_ ? menuSource_ : nullptr; }
    void closeMenu();
    std::uint64_t focusedField() const { return focusedField_; }
    // The control under a press that has not yet moved into a drag or been let go; 0 for none.
    std::uint64_t pressedTarget() const { return pressed_; }
    bool statusBarHidden() const;
    std::size_t storedIdentities() const { return store_.size(); }
    Painter& painter() { return *painter_; }
    Kit::MainQueue& queue() { return *queue_; }

private:
    cairo_surface_t* drawingSurface() const;
    void rebuild();
    void layoutAll();
    void addLatePresentations();
    void lifecycle();
    void runScrollRequests();
    void setScrollOffset(Node& scrollView, double offset);
    void rememberScrollDamage(const Node& scrollView, double before);
    NodePtr buildOverlay(const ActivePresentation& presentation, std::size_t index);
    NodePtr buildMenu();
    Node* scrollViewAt(Point point);
    // The innermost scroll view at or around `inner` that the player may move along the axis.
    Node* scrollAlong(Node* inner, Axis axis);
    // Brings each pager to its selected page: at once, or sliding while animations are on.
    bool settlePages();
    // Selects the page `by` pages on from `from`, kept within the pages.
    void turnPage(Node& pager, int from, int by);
    Node* findNode(std::uint64_t identity);
    std::optional<std::string> idInScrollView(std::uint64_t reader, UnitPoint anchor);
    Point toPoints(double x, double y) const { return { x / scale_, y / scale_ }; }
    void paintRect(const Rect& rect);
    bool coveredAfter(const Node& scrollView) const;

    std::function<View()> rootBody_;
    Environment environment_;
    Kit::MainQueue* queue_;
    std::shared_ptr<Kit::Clock> clock_;
    std::shared_ptr<AssetCatalog> assets_;
    std::shared_ptr<TextSystem> text_;
    std::shared_ptr<DirtySignal> signal_ = std::make_shared<DirtySignal>();
    StateStore store_;
    Resolver resolver_;
    std::unique_ptr<Layout> layout_;
    std::unique_ptr<Painter> painter_;
    // Where the root's dismissal goes; one asked for before there is a handler waits for it,
    // so that a screen that closes itself at once is not left on view.
    struct DismissRoute {
        std::function<void()> handler;
        bool pending = false;
    };
    std::shared_ptr<DismissRoute> dismissRoute_ = std::make_shared<DismissRoute>();
    std::shared_ptr<void> scrollQueue_;
    // Lets proxies that outlive the host ask it nothing.
    std::shared_ptr<Host*> self_ = std::make_shared<Host*>(this);

    Size size_ { 390, 844 };
    double scale_ = 1;
    // Made at the first paint: a host that never shows (a window's idle overlays) keeps no pixels.
    mutable cairo_surface_t* surface_ = nullptr;
    int pixelWidth_ = 1;
    int pixelHeight_ = 1;
    NodePtr root_;
    std::vector<ActivePresentation> presentations_;
    std::vector<NodePtr> overlays_;
    std::size_t collectedPresentations_ = 0;
    NodePtr menuLayer_;
    const Node* menuSource_ = nullptr;
    std::uint64_t menuIdentity_ = 0;
    std::vector<std::string> menuPath_;
    std::vector<ScrollLogEntry> scrollLog_;
    struct Shown {
        std::vector<std::function<void()>> onDisappear;
    };
    std::unordered_map<std::uint64_t, Shown> shown_;
    std::vector<std::uint64_t> shownOrder_;
    std::uint64_t focusedField_ = 0;

    bool fullDamage_ = true;
    std::vector<std::pair<Rect, double>> scrollDamage_; // viewport and how far its content moved up, in points
    std::optional<Point> pointerStart_;
    Node* dragScroll_ = nullptr;
    std::uint64_t dragIdentity_ = 0;
    double dragStartOffset_ = 0;
    bool dragging_ = false;
    std::uint64_t pressed_ = 0;
    std::uint64_t pointerScroll_ = 0; // the innermost scroll view under the press
    struct PageSlide {
        double from = 0;
        double to = 0;
        Kit::TimePoint start;
    };
    std::unordered_map<std::uint64_t, PageSlide> slides_;
    void setPressed(std::uint64_t identity);
};

} // namespace UI
