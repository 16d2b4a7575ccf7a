/*
 * Finds the app's resource folder, opens its image catalogue and fonts, and looks up typed image
 * names in it. Code should share the bundle from resourceBundle, since resources compare bundles
 * by pointer.
 */
#include "AssetResources.h"

#include "Fonts.h"
#include "Views.h"

#include <filesystem>

Bundle::Bundle(std::string folder)
    : folder_(std::move(folder))
    , catalog_(std::make_shared<UI::AssetCatalog>())
{
    catalog_->addFolder((std::filesystem::path(folder_) / "Assets").string());
}

// Builds a new object on each call, so two results are unequal even for the same folder.
std::shared_ptr<const Bundle> Bundle::mainBundle()
{
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the folder is taken relative to the working directory.
    const auto folder = error ? std::filesystem::path("Resources") : executable.parent_path() / "Resources";
    return std::make_shared<const Bundle>(folder.string());
}

const std::shared_ptr<const Bundle>& resourceBundle()
{
    static const std::shared_ptr<const Bundle> bundle = Bundle::mainBundle();
    return bundle;
}

bool Bundle::registerFonts() const
{
    return UI::FontLibrary::shared().addFontFolder((std::filesystem::path(folder_) / "Fonts").string());
}

UI::View ImageResource::image() const
{
    return UI::Image(name);
}

std::shared_ptr<const UI::Bitmap> ImageResource::platformImage() const
{
    return bundle ? bundle->catalog()->image(name) : nullptr;
}

// Uses the same name and bundle pointer as operator==, so equal resources get equal hashes.
std::size_t AssetSymbols::hashResource(const std::string& name, const Bundle* bundle)
{
    // The name first, then the bundle.
    const std::size_t first = std::hash<std::string> {}(name);
    return first ^ (std::hash<const Bundle*> {}(bundle) + 0x9e3779b97f4a7c15ull + (first << 6) + (first >> 2));
}
