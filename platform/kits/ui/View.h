// A view description: a handle to one node that modifiers change and give back.
// Chained modifiers move the node along; copying a view copies its node, so one description never sits twice in a tree.
#pragma once

#include "Node.h"

#include <atomic>
#include <concepts>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace UI {

class Context;

// A running task of a view: cancelled when the view leaves the screen; work posted through it after that is dropped.
struct TaskHandle {
    std::atomic<bool> cancelled { false };
    bool isCancelled() const { return cancelled.load(); }
};

template <class V>
concept ViewBody = requires(const V& v, Context& c)
{
    {
        v.body(c)
        } -> std::convertible_to<View>;
};

class View {
public:
    View();
    explicit View(NodePtr node)
        : node_(std::move(node))
    {
    }
    // A view struct: its body is built under its own identity, with its own state.
    template <ViewBody V>
    View(V value);

    View(const View& other);
    View& operator=(const View& other);
    View(View&&) noexcept = default;
    View& operator=(View&&) noexcept = default;

    const NodePtr& node() const { return node_; }
    NodePtr release() && { return std::move(node_); }

    // Layout.
    View padding(double length = 16) &&;
    View padding(Edge edges, double length) &&;
    View padding(EdgeInsets insets) &&;
    View frame(std::optional<double> width, std::optional<double> height, Alignment alignment = {}) &&;
    View frame(FrameSpec spec) &&;
    View maxFrame(Alignment alignment = {}) &&; // maximum width and height infinity
    View offset(double x, double y) &&;
    View scaleEffect(double scale) &&;
    View opacity(double opacity) &&;
    View cornerRadius(double radius) &&;
    View clipped() &&;
    View shadow(Color color, double radius, double x = 0, double y = 0) &&;
    View background(View view) &&;
    View background(Color color) &&;
    View overlay(View view, Alignment alignment = {}) &&;
    View ignoresSafeArea() &&;
    View fill(Color color) &&;

    // Drawing values handed to the subtree.
    View foregroundColor(Color color) &&;
    View tint(Color color) &&;
    View accentColor(Color color) &&;
    View font(Font font) &&;
    View colorScheme(ColorScheme scheme) &&;
    View environment(std::function<void(Environment&)> change) &&;
    View buttonBorderShape(double cornerRadius) &&;

    // Images and texts.
    View resizable() &&;
    View renderingTemplate() &&;
    View aspectRatio(ContentMode mode) &&;
    View scaledToFit() && { return std::move(*this).aspectRatio(ContentMode::fit); }
    View scaledToFill() && { return std::move(*this).aspectRatio(ContentMode::fill); }
    View blur(double radius, bool opaque = false) &&;
    View colorInvert() &&;
    View multilineTextAlignment(TextAlignment alignment) &&;
    View lineLimit(int lines) &&;
    View minimumScaleFactor(double factor) &&;

    // Identity, behaviour and state of the node.
    View id(std::string id) &&;
    View zIndex(double index) &&;
    // On a scroll view: the player's drags and wheel leave it alone (they go to an outer one).
    View scrollDisabled(bool disabled) &&;
    View animation(Animation animation) &&;
    View statusBarHidden(bool hidden = true) &&;
    View disabled(bool disabled) &&;
    View buttonStyle(ButtonStyle style) &&;
    View navigationBarHidden(bool hidden) &&;
    View searchable(Binding<std::string> text, std::string prompt = {}, bool alwaysVisible = false) &&;
    View focused(Binding<bool> focus) &&;

    // Life cycle.
    View onAppear(std::function<void()> action) &&;
    View onDisappear(std::function<void()> action) &&;
    template <std::equality_comparable T>
    View onChange(T value, std::function<void(const T&)> action) &&;
    View task(std::function<void(const std::shared_ptr<TaskHandle>&)> body) &&;
    View onReceiveTimer(double interval, std::function<void()> action) &&;
    View onTapGesture(std::function<void()> action) &&;
    View onRotate(std::function<void()> action) &&;

    // Presentations.
    View sheet(Binding<bool> isPresented, std::function<View()> content) &&;
    View fullScreenCover(Binding<bool> isPresented, std::function<View()> content) &&;
    View alert(std::string title, Binding<bool> isPresented, std::vector<AlertButton> buttons, std::string message = {}) &&;

    // The menu layer's own modifiers.
    template <class Transform>
    View if_(bool condition, Transform transform) &&
    {
        if (condition) {
            return View(transform(std::move(*this)));
        }
        return std::move(*this);
    }
    View hideNavigationBar(bool hidden) && { return std::move(*this).navigationBarHidden(hidden); }
    View stackNavigationStyle() && { return std::move(*this); }
    View onOrientationChange(std::function<void()> action) && { return std::move(*this).onRotate(std::move(action)); }
    View presentFullScreen(Binding<bool> isPresented, std::function<View()> content) && { return std::move(*this).fullScreenCover(std::move(isPresented), std::move(content)); }
    View roundedButtonBorder() && { return std::move(*this).buttonBorderShape(30); }
    View sectionFocus(const Binding<bool>&) && { return std::move(*this); }
    View alwaysVisibleSearch(Binding<std::string> text, std::optional<std::string> prompt) && { return std::move(*this).searchable(std::move(text), prompt.value_or(std::string {}), true); }

private:
    View present(int type, Binding<bool> isPresented, std::function<View()> content) &&;
    // The node that takes a modifier of this layer: the node itself, or a wrapper when a later layer is set already.
    Node& layer(Layer layer);

    NodePtr node_;
};

template <class V>
struct TypeTag {
    static constexpr char tag = 0;
};

template <ViewBody V>
View::View(V value)
    : node_(std::make_shared<Node>())
{
    node_->kind = Kind::component;
    node_->typeTag = &TypeTag<V>::tag;
    node_->body = [value = std::move(value)](Context& context) { return View(value.body(context)); };
}

template <std::equality_comparable T>
View View::onChange(T value, std::function<void(const T&)> action) &&
{
    node_->handlers.onChange.push_back({ [value = std::move(value), action = std::move(action)](std::shared_ptr<void>& kept) {
        if (kept && *static_cast<T*>(kept.get()) == value) {
            return false;
        }
        const bool changed = kept != nullptr;
        kept = std::make_shared<T>(value);
        if (changed) {
            action(value);
        }
        return changed;
    } });
    return std::move(*this);
}

} // namespace UI
