// Typed names of the menu's catalogue images and colours, and the bundle whose catalogue holds them.
#pragma once

#include "AssetCatalog.h"
#include "Color.h"
#include "View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// A folder of resources with its image catalogue; bundles are equal only when they are the same object.
class Bundle {
public:
    explicit Bundle(std::string folder);

    const std::string& folder() const { return folder_; }
    const std::shared_ptr<UI::AssetCatalog>& catalog() const { return catalog_; }
    // Makes the bundle's own fonts (the menu's display face) known to the text system; main thread only.
    bool registerFonts() const;
    // The app's resources: the folder "Resources" beside the executable.
    static std::shared_ptr<const Bundle> mainBundle();

private:
    std::string folder_;
    std::shared_ptr<UI::AssetCatalog> catalog_;
};

// Only its place tells where the app's code lives.
class ResourceBundleClass {
};

// The bundle of the app's code, found once and kept.
const std::shared_ptr<const Bundle>& resourceBundle();

struct ImageResource {
    std::string name;
    std::shared_ptr<const Bundle> bundle;

    bool operator==(const ImageResource& other) const { return name == other.name && bundle == other.bundle; }
    // The image view of the resource; it draws nothing when the catalogue lacks the name.
    UI::View image() const;
    std::shared_ptr<const UI::Bitmap> platformImage() const;
};

struct ColorResource {
    std::string name;
    std::shared_ptr<const Bundle> bundle;

    bool operator==(const ColorResource& other) const { return name == other.name && bundle == other.bundle; }
    // The catalogue has no colours: the colour is transparent and the platform colour absent.
    UI::Color color() const { return platformColor().value_or(UI::Color::clear()); }
    std::optional<UI::Color> platformColor() const { return std::nullopt; }
};

namespace AssetSymbols {
std::size_t hashResource(const std::string& name, const Bundle* bundle);
}

template <>
struct std::hash<ImageResource> {
    std::size_t operator()(const ImageResource& r) const { return AssetSymbols::hashResource(r.name, r.bundle.get()); }
};

template <>
struct std::hash<ColorResource> {
    std::size_t operator()(const ColorResource& r) const { return AssetSymbols::hashResource(r.name, r.bundle.get()); }
};
