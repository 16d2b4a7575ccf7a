// The layout pass: parents propose sizes, children answer, parents place them; sizes are cached per node.
#pragma once

#include "AssetCatalog.h"
#include "Node.h"
#include "TextLayout.h"

namespace UI {

class Resolver;

class Layout {
public:
    Layout(TextSystem& text, AssetCatalog& assets, Resolver& resolver)
        : text_(text)
        , assets_(assets)
        , resolver_(resolver)
    {
    }

    Size measure(Node& node, Proposal proposal);
    // Gives the node its rectangle (in host coordinates) and places its subtree.
    void place(Node& node, Rect rect);
    // The height of a tab bar and of a navigation bar and its search drawer.
    static constexpr double tabBarHeight = 49;
    static constexpr double navigationBarHeight = 44;
    static constexpr double searchDrawerHeight = 52;
    static constexpr double searchFieldHeight = 36;

    // The picture size of an image node in points, absent when there is no picture.
    std::optional<Size> imageSize(const Node& node);

private:
    Size measureFramed(Node& node, Proposal p);
    Size measurePadded(Node& node, Proposal p);
    Size measureContent(Node& node, Proposal p);
    Size measureStack(Node& node, Proposal p, std::vector<Size>* sizes);
    Size measureGrid(Node& node, Proposal p, std::vector<double>* columnWidths, std::vector<double>* rowHeights);
    Size measureImage(Node& node, Proposal p);
    Size measureText(Node& node, Proposal p);
    std::shared_ptr<const TextBlock> textBlock(const Node& node, std::optional<double> width);
    void placeContent(Node& node, Rect rect);
    void placeLazyStack(Node& node, Rect rect);
    void placePages(Node& node, Rect rect);
    void cullLazyChildren(Node& node, const Rect& viewport);
    // The size of an unbuilt child of a lazy container: that of its first built sibling.
    Size estimate(Node& container, Proposal p);
    bool nearScreen(const Rect& r) const { return !window_ || r.intersects(*window_); }

    std::optional<Rect> window_; // where lazy children get built: the scroll view's visible part and a screenful around it

    TextSystem& text_;
    AssetCatalog& assets_;
    Resolver& resolver_;
};

} // namespace UI
