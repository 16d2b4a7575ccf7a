/*
 * Names node kinds, orders siblings for drawing and spells out where a node sits in the tree. The
 * functions only read the nodes, and the pointers that drawingOrder returns are borrowed from the
 * node's children, so they must not outlive them.
 */
#include "Node.h"

#include <algorithm>

namespace UI {

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::empty:
        return "empty";
    case Kind::group:
        return "group";
    case Kind::wrapper:
        return "modified";
    case Kind::component:
        return "view";
    case Kind::vstack:
        return "vstack";
    case Kind::hstack:
        return "hstack";
    case Kind::zstack:
        return "zstack";
    case Kind::spacer:
        return "spacer";
    case Kind::geometryReader:
        return "geometryReader";
    case Kind::lazyVGrid:
        return "lazyVGrid";
    case Kind::lazyVStack:
        return "lazyVStack";
    case Kind::scrollView:
        return "scrollView";
    case Kind::scrollReader:
        return "scrollReader";
    case Kind::text:
        return "text";
    case Kind::image:
        return "image";
    case Kind::shape:
        return "shape";
    case Kind::gradient:
        return "gradient";
    case Kind::material:
        return "material";
    case Kind::progress:
        return "progress";
    case Kind::button:
        return "button";
    case Kind::searchField:
        return "searchField";
    case Kind::tabView:
        return "tabView";
    case Kind::navigation:
        return "navigation";
    case Kind::menu:
        return "menu";
    }
    // Reached only by a value outside the enumerators: all of them are cased above, and with no
    // default a compiler can warn about a new one.
    return "?";
}

std::vector<const Node*> drawingOrder(const Node& node)
{
    std::vector<const Node*> order;
    order.reserve(node.children.size());
    for (const auto& child : node.children) {
        order.push_back(child.get());
    }
    // A missing index counts as 0, so indices 1, none, -1 come out as -1, none, 1.
    std::stable_sort(order.begin(), order.end(), [](const Node* a, const Node* b) { return a->mods.zIndex.value_or(0) < b->mods.zIndex.value_or(0); });
    return order;
}

std::string Node::path() const
{
    std::string result = idPart;
    // Stops at the first ancestor with an empty idPart, so an unnamed root adds no leading slash.
    for (const Node* p = parent; p && !p->idPart.empty(); p = p->parent) {
        result = p->idPart + "/" + result;
    }
    return result;
}

} // namespace UI
