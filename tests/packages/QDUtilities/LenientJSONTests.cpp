/*
 * Checks the decode functions that give a default instead of throwing when a key is missing or
 * holds the wrong kind of value. The tests share one constant document whose keys name the edge
 * case they hold. Plain decoders fall back to 0, false or an empty string, while the optional ones
 * give nullopt, so a caller can tell a real zero from a missing value.
 */
#include <gtest/gtest.h>

#include "QDDate.h"
#include "QDLenientJSON.h"

namespace {

const nlohmann::json document = nlohmann::json::parse(R"({
  "text": "hello", "number": 12, "seven": 7, "sevenPointZero": 7.0, "sevenPointFive": 7.5,
  "quotedSeven": "7", "null": null, "yes": true, "one": 1, "zero": 0, "quotedZero": "0",
  "huge": 1e300, "negative": -9223372036854775808, "tooBig": 9223372036854775808,
  "floatMax": 3.4028234663852886e38, "fraction": 0.25, "list": [1], "object": {}
})");

TEST(LenientJSON, DecodeIntTakesOnlyExactIntegers)
{
    // A float is taken when it is whole, so 7.0 gives 7, but 7.5 is refused rather than cut.
    // tooBig is one more than the largest 64-bit signed integer and gives 0 instead of wrapping
    // round to a negative number.
    const std::pair<const char*, long long> cases[] = {
        { "seven", 7 },
        { "sevenPointZero", 7 },
        { "sevenPointFive", 0 },
        { "quotedSeven", 0 },
        { "null", 0 },
        { "missing", 0 },
        { "huge", 0 },
        { "negative", INT64_MIN },
        { "tooBig", 0 },
        { "yes", 0 },
        { "list", 0 },
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(decodeInt(document, key), expected) << key;
}

TEST(LenientJSON, DecodeFloatTakesNumbersWithinFloatRange)
{
    // floatMax is the largest finite float and still passes; 1e300 gives 0, not infinity.
    const std::pair<const char*, float> cases[] = {
        { "fraction", 0.25f },
        { "seven", 7.0f },
        { "floatMax", 3.4028234663852886e38f },
        { "huge", 0.0f },
        { "quotedSeven", 0.0f },
        { "null", 0.0f },
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(decodeFloat(document, key), expected) << key;
}

TEST(LenientJSON, StringsAndBooleansAreNeverConverted)
{
    EXPECT_EQ(decodeString(document, "text"), "hello");
    EXPECT_EQ(decodeString(document, "number"), "");
    EXPECT_EQ(decodeString(document, "null"), "");
    EXPECT_EQ(decodeString(document, "object"), "");
    EXPECT_TRUE(decodeBool(document, "yes"));
    EXPECT_FALSE(decodeBool(document, "one"));
    EXPECT_FALSE(decodeBool(document, "missing"));
}

TEST(LenientJSON, TimeIntervalsAndTimestamps)
{
    EXPECT_EQ(decodeOptionalTimeInterval(document, "fraction"), 0.25);
    EXPECT_EQ(decodeOptionalTimeInterval(document, "seven"), 7.0);
    EXPECT_EQ(decodeOptionalTimeInterval(document, "quotedSeven"), std::nullopt);
    // The number 0 is a valid timestamp, but a quoted "0" is no number and gives nothing. A huge
    // number is still a number, so it is pinned to the latest date instead of being dropped.
    EXPECT_EQ(decodeOptionalDateFromTimestamp(document, "zero"), QDDate::jan1970());
    EXPECT_EQ(decodeOptionalDateFromTimestamp(document, "quotedZero"), std::nullopt);
    EXPECT_EQ(decodeOptionalDateFromTimestamp(document, "null"), std::nullopt);
    EXPECT_EQ(decodeOptionalDateFromTimestamp(document, "huge"), Date::max());
}

TEST(LenientJSON, ANonObjectGivesEveryDefault)
{
    // Looking up a key with at throws in nlohmann when the value is no object, so the decoders
    // have to cope with null, arrays and strings themselves.
    for (const nlohmann::json& value : { nlohmann::json(nullptr), nlohmann::json::array({ 1 }), nlohmann::json("x") }) {
        EXPECT_EQ(decodeString(value, "text"), "");
        EXPECT_EQ(decodeInt(value, "seven"), 0);
        EXPECT_FALSE(decodeOptionalTimeInterval(value, "seven"));
    }
}

} // namespace
