/*
 * Checks path hashing and the text helpers beside it against fixed values and simple rules. The
 * golden values pin the exact output, so a change to the digest, its encoding or the character
 * count fails here. The remaining tests cover the alphanumeric filter, hex output and prefix
 * cutting, with empty and multi-byte input.
 */
#include "QDHashing.h"

#include <gtest/gtest.h>

TEST(Hashing, HashedPathsMatchGoldenValues)
{
    // Each component between slashes is treated alone: one longer than four characters becomes a
    // four-character hash, and slashes, even doubled or trailing ones, stay. Length counts
    // characters, not bytes: five é are hashed, while four é, eight bytes, stay.
    const std::pair<std::string, std::string> cases[] = {
        { "", "" },
        { "/", "/" },
        { "Levels/12/tile-assets/pattern.png", "sUgh/12/HbVE/6fNN" },
        { "Levels/12/", "sUgh/12/" },
        { "Menu/ab", "Menu/ab" }, // four characters stay in clear
        { "a//b/", "a//b/" },
        { "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "lRb8/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" },
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(hashpath(path), expected) << path;
    }
}

TEST(Hashing, DigestNames)
{
    EXPECT_EQ(shortHash("iCloud.com.example.game Assets"), "sjNq");
    const std::string folder = digestText("iCloud.com.example.game");
    EXPECT_EQ(folder, "H5WdSMP4gSmDjKpUPgeon6wydQ0F7gHFiFLLRofXFqY");
    EXPECT_LE(folder.size(), 43u);
    for (const std::string text : { "", "x", "a much longer text with spaces" }) {
        const std::string hash = shortHash(text);
        EXPECT_EQ(hash.size(), 4u);
        EXPECT_TRUE(isAlphanumeric(hash));
    }
}

TEST(Hashing, AlphanumericFollowsUnicodeCategories)
{
    EXPECT_EQ(alphanumeric("a+b/c=9"), "abc9");
    // The expected literal is split because a hex escape takes in every hex digit after it, so the
    // digits of 202401 would otherwise join \xA9.
    EXPECT_EQ(alphanumeric("\xC3\xA9t\xC3\xA9 2024-01"), "\xC3\xA9t\xC3\xA9"
                                                         "202401");
    EXPECT_TRUE(isAlphanumeric(""));
    EXPECT_TRUE(isAlphanumeric("abc123"));
    for (const std::string text : { "a b", "a-b", "a.b" }) {
        EXPECT_FALSE(isAlphanumeric(text)) << text;
        EXPECT_TRUE(isNotAlphanumeric(text)) << text;
    }
}

TEST(Hashing, HexAndFirstCharacters)
{
    EXPECT_EQ(hex({}), "");
    EXPECT_EQ(hex({ 0x0A, 0xFF }), "0AFF");
    EXPECT_EQ(firstCharacters("abcdef", 3), "abc");
    EXPECT_EQ(firstCharacters("ab", 30), "ab");
    EXPECT_EQ(firstCharacters("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
}
