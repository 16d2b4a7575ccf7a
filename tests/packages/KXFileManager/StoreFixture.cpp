/*
 * Builds and removes the temporary tree, with the store's base one level below root so that tests
 * can place things outside it.
 */
#include "StoreFixture.h"

#include <sys/xattr.h>

#include <fstream>
#include <random>
#include <sstream>

void StoreFixture::SetUp()
{
    std::random_device random;
    root = std::filesystem::temp_directory_path() / ("kxfilemanager-" + std::to_string(random()) + std::to_string(random()));
    base = root / "base";
    std::filesystem::create_directories(base);
    store = std::make_unique<KXFileManager>(base, false);
}

void StoreFixture::TearDown()
{
    // The error_code overload keeps a failed cleanup from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void StoreFixture::requireUserAttributes()
{
    const auto probe = root / "probe";
    std::ofstream(probe) << "x";
    // Tries a real attribute, as support depends on the file system.
    if (setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << root << " keeps no user extended attributes";
}

std::string StoreFixture::onDisk(const std::string& file) const
{
    // A missing file reads as an empty string, like an empty one.
    std::ifstream in(base / file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}
