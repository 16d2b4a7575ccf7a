// Small helpers for the kit's tests: a solid or two-tone picture, and finding rectangles.
#pragma once

#include "Bitmap.h"
#include "Testing.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace UI::TestFixtures {

// A picture of `width` × `height` pixels, the left half `left` and the right half `right` (RGBA bytes).
inline std::shared_ptr<Bitmap> picture(int width, int height, std::array<std::uint8_t, 4> left, std::array<std::uint8_t, 4> right)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto& c = x < width / 2 ? left : right;
            std::copy(c.begin(), c.end(), rgba.begin() + (static_cast<std::size_t>(y) * width + x) * 4);
        }
    }
    return Bitmap::fromRGBA(rgba.data(), width, height);
}

inline std::shared_ptr<AssetCatalog> catalog()
{
    auto assets = std::make_shared<AssetCatalog>();
    assets->add("square", picture(20, 20, { 255, 0, 0, 255 }, { 255, 0, 0, 255 }));
    assets->add("wide", picture(40, 20, { 0, 0, 255, 255 }, { 0, 255, 0, 255 }));
    assets->add("mask", picture(20, 20, { 0, 0, 0, 255 }, { 0, 0, 0, 0 }));
    return assets;
}

inline HostOptions options(std::shared_ptr<Kit::Clock> clock = nullptr, Kit::MainQueue* queue = nullptr)
{
    HostOptions o;
    o.assets = catalog();
    o.clock = std::move(clock);
    o.queue = queue;
    return o;
}

} // namespace UI::TestFixtures
