/*
 * Checks strict UTF-8 decoding, which throws on malformed bytes, and the form and freshness of
 * generated UUIDs.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "QDUtilities.h"

namespace {

TEST(Utf8String, DecodesValidAndRefusesMalformedBytes)
{
    EXPECT_EQ(utf8string(Data { 'h', 0xC3, 0xA9 }), "h\xC3\xA9");
    EXPECT_EQ(utf8string(Data {}), "");
    const Data malformed[] = {
        { 0xC3 }, // truncated
        { 0xC0, 0xAF }, // overlong
        { 0xED, 0xA0, 0x80 }, // surrogate
        { 0xF4, 0x90, 0x80, 0x80 }, // past U+10FFFF
        { 0xFF },
    };
    for (const Data& bytes : malformed) {
        try {
            utf8string(bytes);
            // Unlike FAIL, this does not leave the test, so the remaining samples are still tried.
            ADD_FAILURE() << "accepted malformed bytes";
        } catch (const QDUtilitiesError& error) {
            EXPECT_EQ(error.kind(), QDUtilitiesError::utf8EncodingError);
        }
    }
}

TEST(QDUtilitiesUuid, IsUpperCaseVersion4AndFresh)
{
    // The fixed 4 is the version, and 8, 9, A or B opening the fourth group marks the variant.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string id = QDUtilities::uuid();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    // A set drops duplicates, so 50 entries mean that no two ids were equal.
    EXPECT_EQ(seen.size(), 50u);
}

} // namespace
