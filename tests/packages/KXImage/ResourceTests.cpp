/*
 * Checks how images are found by name in a bundle folder and how failed lookups are reported. The
 * fixture writes PNG, JPEG and text files to a temporary folder for each test, and the image
 * widths all differ, so a width tells which file was opened. The lookups named and path answer a
 * failure with an empty result, while pngResource and jpegResource throw.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "TestImages.h"
#include "UIImage.h"

namespace {

class ResourceTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random number keeps runs that share the temporary directory apart.
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("kximage-" + std::to_string(random()));
        std::filesystem::create_directories(folder / "LevelAssets/a");
        save("LevelAssets/a/pattern.png", solid(3, 2, 1, 2, 3).pngData());
        save("b.png", solid(5, 1, 1, 2, 3).pngData());
        save("photo.jpg", jpegBytes(4, 4, 9, 9, 9));
        save("photo.jpeg", jpegBytes(2, 2, 9, 9, 9));
        save("other.jpeg", jpegBytes(6, 6, 9, 9, 9));
        // Text under a PNG name: the file is found but cannot be decoded.
        save("notes.png", Data { 't', 'e', 'x', 't' });
        // Lies beside the bundle folder, as the target of the names that lead out of it.
        std::ofstream(folder.parent_path() / "outside.png") << "x";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void save(const std::string& name, const Data& bytes)
    {
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path folder;
};

TEST_F(ResourceTests, NamedLooksForPngThenTheBareName)
{
    const Bundle bundle(folder);
    EXPECT_EQ(CGImage::named("LevelAssets/a/pattern", &bundle)->width, 3);
    EXPECT_EQ(CGImage::named("b.png", &bundle)->width, 5);
    EXPECT_EQ(CGImage::path("b", &bundle)->width, 5);
    // A missing file, undecodable bytes, a JPEG, a climbing name and an absolute one all give the
    // same empty result.
    EXPECT_FALSE(CGImage::named("missing", &bundle));
    EXPECT_FALSE(CGImage::named("notes", &bundle));
    EXPECT_FALSE(CGImage::named("photo.jpg", &bundle));
    EXPECT_FALSE(CGImage::named("../outside", &bundle));
    EXPECT_FALSE(CGImage::named((folder.parent_path() / "outside").string(), &bundle));

    const auto image = UIImage::path("b", &bundle);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale, 1);
    EXPECT_EQ(image->orientation, UIImageOrientation::up);
    EXPECT_FALSE(UIImage::path("missing", &bundle));
}

TEST_F(ResourceTests, ResourceLookupsPreferJpgAndReportTheMissingPath)
{
    const Bundle bundle(folder);
    // Both photo.jpg (4 wide) and photo.jpeg (2 wide) exist, so 4 shows that jpg wins; other
    // exists as jpeg only and shows the fallback.
    EXPECT_EQ(CGImage::jpegResource("photo", &bundle).width, 4);
    EXPECT_EQ(CGImage::jpegResource("other", &bundle).width, 6);
    EXPECT_EQ(CGImage::pngResource("b", &bundle).width, 5);
    try {
        CGImage::pngResource("nothing/here", &bundle);
        ADD_FAILURE() << "found a missing resource";
    } catch (const KXImageError& error) {
        EXPECT_EQ(error.kind(), KXImageError::pngResourceNotFoundAtPath);
        // The error carries the name as it was asked for, without folder or extension.
        EXPECT_EQ(error.path(), "nothing/here");
    }
    // No JPEG is called b, so this is a failed lookup; notes.png is found and fails later, in
    // decoding, with another kind.
    EXPECT_KXIMAGE_ERROR(CGImage::jpegResource("b", &bundle), jpegResourceNotFoundAtPath);
    EXPECT_KXIMAGE_ERROR(CGImage::pngResource("notes", &bundle), pngCreationError);
    // Given a file path instead of a name, a missing file surfaces as the standard library's
    // error.
    EXPECT_THROW(CGImage::pngResource(folder / "missing.png"), std::filesystem::filesystem_error);
}

TEST_F(ResourceTests, TheMainBundleCanBeSetByTheHost)
{
    // Lookups without a bundle argument search the main bundle, which this static call points at
    // the folder.
    Bundle::setMainResourceURL(folder);
    EXPECT_EQ(CGImage::named("b")->width, 5);
    EXPECT_EQ(Bundle::main().resourceURL(), folder);
}

} // namespace
