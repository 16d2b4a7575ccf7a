// The committed levels fixture is exactly what its generator writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "MenuTestSupport.h"

namespace {

// Maps each file's path below the root, with forward slashes, to its bytes, so trees in different
// places can be compared by key. Empty folders leave no entry.
std::map<std::string, std::string> tree(const std::filesystem::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(root).generic_string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

} // namespace

TEST(LevelsFixture, GeneratorReproducesTheCommittedFiles)
{
    // The generator writes to a temporary folder, so the committed files are only read.
    const auto out = MakeTemporaryFolder("levels-fixture");
    ASSERT_EQ(std::system((std::string(MAKE_LEVELS_CONTAINER) + " '" + out.string() + "' > /dev/null").c_str()), 0);
    for (const char* folder : { "container", "bundle" }) {
        const auto made = tree(out / folder);
        const auto committed = tree(std::filesystem::path(LEVELS_FIXTURE) / folder);
        // The loop below looks up the generated files alone; this comparison is what catches a
        // committed file that the generator no longer writes.
        EXPECT_EQ(made.size(), committed.size()) << folder;
        for (const auto& [name, content] : made) {
            const auto found = committed.find(name);
            // Stops the test before the next line would read through the end iterator.
            ASSERT_NE(found, committed.end()) << folder << "/" << name << " is not committed; run the generator";
            EXPECT_EQ(found->second, content) << folder << "/" << name << " differs; run the generator";
        }
    }
    std::filesystem::remove_all(out);
}
