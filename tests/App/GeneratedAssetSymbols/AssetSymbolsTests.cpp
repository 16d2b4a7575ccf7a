// The generated image names: one constant per catalogue name, compared by name and bundle, and drawn artwork
// for every name.
#include "GeneratedAssetSymbols.h"

#include "Fonts.h"
#include "TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <unordered_set>

namespace {

// The whole name must match; a listed name that merely begins the same way does not count.
bool listed(std::string_view name)
{
    return std::find(AssetSymbols::imageNames.begin(), AssetSymbols::imageNames.end(), name) != AssetSymbols::imageNames.end();
}

TEST(AssetSymbols, ListsTheHundredAndThirtySixNamesOnce)
{
    EXPECT_EQ(AssetSymbols::imageNames.size(), 136u);
    // A set drops repeats, so the same size as the list means that no name occurs twice. The
    // list's own size could not show that.
    EXPECT_EQ(std::set<std::string_view>(AssetSymbols::imageNames.begin(), AssetSymbols::imageNames.end()).size(), 136u);
    EXPECT_TRUE(listed("progress-0"));
    EXPECT_FALSE(listed("progress-continual-0"));
    EXPECT_FALSE(listed("progress-100"));
    EXPECT_FALSE(listed("progress-continual-100"));
    EXPECT_FALSE(listed("aow-background-31"));
    EXPECT_EQ(AssetSymbols::tagWatercolor().name, "tag-watercolor");
    EXPECT_EQ(AssetSymbols::aowBackgroundDark30().name, "aow-background-dark-30");
}

TEST(AssetSymbols, ResourcesAreEqualByNameAndTheSameBundle)
{
    const ImageResource a = AssetSymbols::filterCancel();
    const ImageResource b { "filter-cancel", resourceBundle() };
    EXPECT_EQ(a, b);
    // Equal values must hash alike, or the unordered set below could keep both a and b.
    EXPECT_EQ(std::hash<ImageResource> {}(a), std::hash<ImageResource> {}(b));
    // Same name and same folder but a new Bundle object: equality follows the object's identity
    // and not its path.
    const ImageResource other { "filter-cancel", std::make_shared<const Bundle>(resourceBundle()->folder()) };
    EXPECT_FALSE(a == other) << "another bundle object of the same folder is another bundle";
    // a and b fall together and other stays apart, so three insertions leave two entries.
    const std::unordered_set<ImageResource> set { a, b, other };
    EXPECT_EQ(set.size(), 2u);
}

TEST(AssetSymbols, TheFirstReadFromTwoThreadsMakesOneValue)
{
    ImageResource first, second;
    // Each thread writes only its own variable, and both are read after the joins, so the test
    // itself needs no lock.
    std::thread one([&] { first = AssetSymbols::sortRandom(); });
    std::thread two([&] { second = AssetSymbols::sortRandom(); });
    one.join();
    two.join();
    EXPECT_EQ(first, second);
    // The raw pointers are compared to show that the value holds the one shared bundle and not a
    // copy of it.
    EXPECT_EQ(first.bundle.get(), resourceBundle().get());
}

TEST(AssetSymbols, EveryNameHasDrawnArtworkAndUnknownNamesGiveNone)
{
    const auto bundle = std::make_shared<const Bundle>(VYR_MENU_RESOURCES);
    for (const auto name : AssetSymbols::imageNames) {
        const ImageResource resource { std::string(name), bundle };
        const auto image = resource.platformImage();
        // This one is an assertion because the next line dereferences the image.
        ASSERT_TRUE(image) << name;
        EXPECT_GT(image->width(), 10) << name;
    }
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
    // second macro argument.
    EXPECT_FALSE((ImageResource { "progress-100", bundle }.platformImage()));
    EXPECT_FALSE((ImageResource { "../Assets/tab-home", bundle }.platformImage())) << "names never reach outside the catalogue";
    const ColorResource color { "accent", bundle };
    // A colour missing from the bundle gives no platform colour, and color() then falls back to
    // clear.
    EXPECT_FALSE(color.platformColor());
    EXPECT_EQ(color.color(), UI::Color::clear());
}

TEST(DisplayFace, TheBundlesFaceAnswersToBothItsNames)
{
    const Bundle bundle(VYR_MENU_RESOURCES);
    // The fonts are registered first, since the lookups below depend on the library knowing the
    // bundle's face.
    ASSERT_TRUE(bundle.registerFonts());
    UI::FontLibrary& fonts = UI::FontLibrary::shared();
    EXPECT_EQ(fonts.matchedFamily(UI::Font::custom("Overlock-Black", 14)), "Overlock");
    EXPECT_EQ(fonts.matchedFamily(UI::Font::custom("Overlock Black", 14)), "Overlock");
    UI::TextSystem text(fonts);
    const auto title = text.layout("All Patterns", UI::Font::custom("Overlock-Black", 24), std::nullopt, std::nullopt);
    ASSERT_TRUE(title->face);
    // A substitute face would also give a layout with some width, so the file behind the face is
    // checked as well.
    EXPECT_NE(title->face->file.find("MenuDisplayFace.ttf"), std::string::npos);
    EXPECT_GT(title->size.width, 100);
}

} // namespace
