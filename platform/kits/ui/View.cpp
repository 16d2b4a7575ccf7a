// View modifiers: each sets one optional value on the node, wrapping it when the modifier order asks for it.
#include "View.h"

#include <algorithm>

namespace UI {

// Starts with a node of its own, because the modifiers dereference node_ unchecked and must work
// on a default view.
View::View()
    : node_(std::make_shared<Node>())
{
}

// The source must still hold a node: a view that was moved from or released has a null node_, and
// copying it would dereference null.
View::View(const View& other)
    : node_(std::make_shared<Node>(*other.node_))
{
}

View& View::operator=(const View& other)
{
    // Self-assignment keeps the node as it is, so handles taken earlier through node() still point
    // at this view's node.
    if (this != &other) {
        node_ = std::make_shared<Node>(*other.node_);
    }
    return *this;
}

// Gives the node a layered modifier should write to, and replaces node_ when that is a new
// wrapper. One node takes its layers in rising order: padding(4) then padding(8) finds top already
// at padding, so the first node keeps 4 and a wrapper around it gets 8. Without the wrapper the
// second value would overwrite the first.
Node& View::layer(Layer layer)
{
    // A view with an id is a whole: what comes after the id wraps it.
    if ((node_->mods.top >= layer && node_->mods.top != Layer::none) || node_->mods.id) {
        auto wrapper = std::make_shared<Node>();
        wrapper->kind = Kind::wrapper;
        // node_ is null from this move until the wrapper takes its place. The wrapper is a fresh
        // node, so the inner node's top and id stay with the inner node.
        wrapper->children.push_back(std::move(node_));
        node_ = std::move(wrapper);
    }
    // Recorded on each call, wrapped or not, so the next layered modifier is compared with this
    // one.
    node_->mods.top = layer;
    return *node_;
}

View View::padding(double length) &&
{
    return std::move(*this).padding(EdgeInsets { length, length, length, length });
}

// Reads edges as a set of flags; an edge outside the set gets 0, not the default length.
// padding(Edge::bottom, 12) gives a bottom inset of 12 and 0 on the other three.
View View::padding(Edge edges, double length) &&
{
    const int e = static_cast<int>(edges);
    EdgeInsets insets;
    insets.top = (e & static_cast<int>(Edge::top)) ? length : 0;
    insets.leading = (e & static_cast<int>(Edge::leading)) ? length : 0;
    insets.bottom = (e & static_cast<int>(Edge::bottom)) ? length : 0;
    insets.trailing = (e & static_cast<int>(Edge::trailing)) ? length : 0;
    return std::move(*this).padding(insets);
}

// The other padding overloads end here, so one call takes the padding layer once. Like the other
// modifiers it moves node_ into the result: the view it was called on is left empty and must be
// assigned again before further use.
View View::padding(EdgeInsets insets) &&
{
    layer(Layer::padding).mods.padding = insets;
    return std::move(*this);
}

// An absent width or height stays absent in the spec and does not turn into 0.
View View::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) &&
{
    FrameSpec spec;
    spec.width = width;
    spec.height = height;
    spec.alignment = alignment;
    return std::move(*this).frame(spec);
}

View View::frame(FrameSpec spec) &&
{
    layer(Layer::frame).mods.frame = spec;
    return std::move(*this);
}

// Sets only the maxima and the alignment; width and height keep FrameSpec's defaults.
View View::maxFrame(Alignment alignment) &&
{
    FrameSpec spec;
    spec.maxWidth = infinity;
    spec.maxHeight = infinity;
    spec.alignment = alignment;
    return std::move(*this).frame(spec);
}

View View::offset(double x, double y) &&
{
    layer(Layer::offset).mods.offset = Point { x, y };
    return std::move(*this);
}

View View::scaleEffect(double scale) &&
{
    layer(Layer::scale).mods.scale = scale;
    return std::move(*this);
}

View View::opacity(double opacity) &&
{
    layer(Layer::opacity).mods.opacity = opacity;
    return std::move(*this);
}

View View::cornerRadius(double radius) &&
{
    layer(Layer::clip).mods.cornerRadius = radius;
    return std::move(*this);
}

// Shares the clip layer with cornerRadius(), so cornerRadius(8).clipped() puts the second one on a
// wrapper, since top already equals clip.
View View::clipped() &&
{
    layer(Layer::clip).mods.clipped = true;
    return std::move(*this);
}

View View::shadow(Color color, double radius, double x, double y) &&
{
    layer(Layer::shadow).mods.shadow = Shadow { color, radius, x, y };
    return std::move(*this);
}

// The node is kept in mods and not among the children, which separates the background from the
// view's content.
View View::background(View view) &&
{
    layer(Layer::background).mods.background = std::move(view).release();
    return std::move(*this);
}

// Builds a shape node for the colour and hands it to the View overload, so both kinds of
// background are stored the same way.
View View::background(Color color) &&
{
    auto fill = std::make_shared<Node>();
    fill->kind = Kind::shape;
    fill->color = color;
    return std::move(*this).background(View(std::move(fill)));
}

View View::overlay(View view, Alignment alignment) &&
{
    // Asked for once and kept, because both fields must land on one node: a second
    // layer(Layer::overlay) would find top equal to overlay and make another wrapper for the
    // alignment.
    Node& node = layer(Layer::overlay);
    node.mods.overlay = std::move(view).release();
    node.mods.overlayAlignment = alignment;
    return std::move(*this);
}

View View::ignoresSafeArea() &&
{
    node_->mods.ignoresSafeArea = true;
    return std::move(*this);
}

// Writes to the outermost node without asking layer(), so on a shape it must come before a
// modifier that wraps. Circle().fill(color).frame(7, 7) colours the circle's own node.
View View::fill(Color color) &&
{
    node_->color = color;
    return std::move(*this);
}

// Changes are appended, not merged: two calls on one node keep both functions, in the order of the
// calls.
View View::environment(std::function<void(Environment&)> change) &&
{
    node_->mods.environment.push_back(std::move(change));
    return std::move(*this);
}

View View::foregroundColor(Color color) &&
{
    return std::move(*this).environment([color](Environment& env) {
        env.foreground = color;
        // The flag records that a colour was chosen, which the colour value alone cannot tell.
        env.foregroundSet = true;
    });
}

// Unlike accentColor(), this is a plain value on the node and not an environment change, so a
// second tint on the same node replaces the first.
View View::tint(Color color) &&
{
    node_->mods.tint = color;
    return std::move(*this);
}

View View::accentColor(Color color) &&
{
    return std::move(*this).environment([color](Environment& env) { env.accentColor = color; });
}

View View::font(Font font) &&
{
    // The closure copies its font out and keeps its own, so the change can be applied more than
    // once.
    return std::move(*this).environment([font = std::move(font)](Environment& env) { env.font = font; });
}

View View::colorScheme(ColorScheme scheme) &&
{
    return std::move(*this).environment([scheme](Environment& env) { env.colorScheme = scheme; });
}

View View::buttonBorderShape(double cornerRadius) &&
{
    return std::move(*this).environment([cornerRadius](Environment& env) { env.buttonBorderRadius = cornerRadius; });
}

View View::resizable() &&
{
    node_->resizable = true;
    return std::move(*this);
}

View View::renderingTemplate() &&
{
    node_->templateRendering = true;
    return std::move(*this);
}

View View::aspectRatio(ContentMode mode) &&
{
    node_->contentMode = mode;
    return std::move(*this);
}

View View::blur(double radius, bool opaque) &&
{
    node_->blurRadius = radius;
    node_->blurOpaque = opaque;
    return std::move(*this);
}

// Sets the flag and does not flip it: two calls on one node still leave it inverted.
View View::colorInvert() &&
{
    node_->inverted = true;
    return std::move(*this);
}

View View::multilineTextAlignment(TextAlignment alignment) &&
{
    return std::move(*this).environment([alignment](Environment& env) { env.textAlignment = alignment; });
}

View View::lineLimit(int lines) &&
{
    node_->lineLimit = lines;
    return std::move(*this);
}

View View::zIndex(double index) &&
{
    node_->mods.zIndex = index;
    return std::move(*this);
}

View View::scrollDisabled(bool disabled) &&
{
    node_->mods.scrollDisabled = disabled;
    return std::move(*this);
}

View View::minimumScaleFactor(double factor) &&
{
    // Keeps the factor above zero and at most 1: 0 becomes 0.01 and 1.5 becomes 1.
    node_->minimumScale = std::clamp(factor, 0.01, 1.0);
    return std::move(*this);
}

// id("a").id("b") leaves only "b" on the node. With a padding in between, layer() makes a wrapper
// because an id is set, so "a" stays inside and "b" names the wrapper.
View View::id(std::string id) &&
{
    // An id names the view as a whole, so it goes on the outermost node.
    node_->mods.id = std::move(id);
    return std::move(*this);
}

View View::animation(Animation animation) &&
{
    node_->mods.animation = animation;
    return std::move(*this);
}

View View::statusBarHidden(bool hidden) &&
{
    node_->mods.statusBarHidden = hidden;
    return std::move(*this);
}

View View::disabled(bool disabled) &&
{
    node_->mods.disabled = disabled;
    return std::move(*this);
}

View View::buttonStyle(ButtonStyle style) &&
{
    return std::move(*this).environment([style](Environment& env) { env.buttonStyle = style; });
}

View View::navigationBarHidden(bool hidden) &&
{
    node_->mods.navigationBarHidden = hidden;
    return std::move(*this);
}

// Text, prompt and visibility are stored as one SearchSpec, so a second call on the node replaces
// all three together.
View View::searchable(Binding<std::string> text, std::string prompt, bool alwaysVisible) &&
{
    node_->search = SearchSpec { std::move(text), std::move(prompt), alwaysVisible };
    return std::move(*this);
}

View View::focused(Binding<bool> focus) &&
{
    node_->focus = std::move(focus);
    return std::move(*this);
}

View View::onAppear(std::function<void()> action) &&
{
    node_->handlers.onAppear.push_back(std::move(action));
    return std::move(*this);
}

View View::onDisappear(std::function<void()> action) &&
{
    node_->handlers.onDisappear.push_back(std::move(action));
    return std::move(*this);
}

// Only stores the body; whoever runs it passes the handle, which the body can poll through
// isCancelled().
View View::task(std::function<void(const std::shared_ptr<TaskHandle>&)> body) &&
{
    node_->handlers.tasks.push_back(std::move(body));
    return std::move(*this);
}

View View::onReceiveTimer(double interval, std::function<void()> action) &&
{
    node_->handlers.timers.push_back({ interval, std::move(action) });
    return std::move(*this);
}

View View::onTapGesture(std::function<void()> action) &&
{
    // A single slot, unlike the lists for appearing, tasks and timers: a later tap action on the
    // same node replaces the earlier one.
    node_->handlers.onTap = std::move(action);
    return std::move(*this);
}

View View::onRotate(std::function<void()> action) &&
{
    node_->handlers.onOrientationChange.push_back(std::move(action));
    return std::move(*this);
}

// Shared by sheet() and fullScreenCover(). The type must be the integer value of a
// Presentation::Type, as the cast back is unchecked. The content function is stored and not called
// here, and several presentations can sit on one node.
View View::present(int type, Binding<bool> isPresented, std::function<View()> content) &&
{
    Presentation p;
    p.type = static_cast<Presentation::Type>(type);
    p.isPresented = std::move(isPresented);
    p.content = std::move(content);
    node_->presentations.push_back(std::move(p));
    return std::move(*this);
}

View View::sheet(Binding<bool> isPresented, std::function<View()> content) &&
{
    return std::move(*this).present(static_cast<int>(Presentation::Type::sheet), std::move(isPresented), std::move(content));
}

View View::fullScreenCover(Binding<bool> isPresented, std::function<View()> content) &&
{
    return std::move(*this).present(static_cast<int>(Presentation::Type::fullScreenCover), std::move(isPresented), std::move(content));
}

// Fills its own Presentation because present() takes no title, message or buttons; content is left
// unset.
View View::alert(std::string title, Binding<bool> isPresented, std::vector<AlertButton> buttons, std::string message) &&
{
    Presentation p;
    p.type = Presentation::Type::alert;
    p.isPresented = std::move(isPresented);
    p.title = std::move(title);
    p.message = std::move(message);
    p.buttons = std::move(buttons);
    node_->presentations.push_back(std::move(p));
    return std::move(*this);
}

} // namespace UI
