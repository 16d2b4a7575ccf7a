// Paints a laid-out tree with Cairo: fills, gradients, texts, images with their effects, clipping, shadows, materials.
#pragma once

#include "AssetCatalog.h"
#include "Node.h"
#include "TextLayout.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace UI {

class Painter {
public:
    Painter(TextSystem& text, AssetCatalog& assets)
        : text_(text)
        , assets_(assets)
    {
    }
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Paints the node and its subtree; parts outside the context's clip are skipped.
    void paint(cairo_t* cr, const Node& node);
    std::uint64_t focusedField = 0;
    // The control a finger or the mouse is down on: drawn dimmed, as a pressed control is.
    std::uint64_t pressedTarget = 0;

private:
    void paintBody(cairo_t* cr, const Node& node);
    void paintContent(cairo_t* cr, const Node& node);
    void paintShadowed(cairo_t* cr, const Node& node);
    void paintText(cairo_t* cr, const Node& node);
    void paintImage(cairo_t* cr, const Node& node);
    void paintMaterial(cairo_t* cr, const Node& node);
    void paintSearchField(cairo_t* cr, const Node& node);
    cairo_surface_t* processedImage(const Node& node, const Bitmap& bitmap, int width, int height, const std::string& key);

    TextSystem& text_;
    AssetCatalog& assets_;
    std::map<std::string, cairo_surface_t*> processed_;
};

void setSource(cairo_t* cr, const Color& color);
void roundedRectangle(cairo_t* cr, const Rect& r, double radius);

} // namespace UI
