/*
 * Checks the JSON layer in both directions: the date and base64 forms, whole objects, and the
 * errors for bad input. Sample stands for a user type. Its to_json and from_json functions are
 * found by nlohmann through its namespace, and they call the QDJSON helpers for the fields JSON
 * has no type for. Whatever goes wrong in decoding has to surface as JSONDecodingError, so callers
 * can catch one type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "QDDate.h"
#include "QDJSONCoding.h"

namespace {

struct Sample {
    std::string name;
    Date when;
    Data blob;
};

void to_json(nlohmann::json& json, const Sample& sample)
{
    json = { { "name", sample.name }, { "when", QDJSON::encodeDate(sample.when) }, { "blob", QDJSON::encodeData(sample.blob) } };
}

void from_json(const nlohmann::json& json, Sample& sample)
{
    // at throws on a missing key and get on a wrong kind of value. These are nlohmann's own
    // exceptions, which decodeObject has to translate.
    sample.name = json.at("name").get<std::string>();
    sample.when = QDJSON::decodeDate(json.at("when"));
    sample.blob = QDJSON::decodeData(json.at("blob"));
}

std::string text(const Data& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(QDJSON, DatesCountSecondsFrom2001)
{
    // 978307200 is the number of seconds from 1970 to 2001, so that moment encodes as 0 and 1970
    // decodes from the negative number.
    EXPECT_EQ(QDJSON::encodeDate(QDDate::fromTimestamp(978307200)), nlohmann::json(0.0));
    EXPECT_EQ(QDJSON::decodeDate(nlohmann::json(-978307200)), QDDate::jan1970());
    EXPECT_THROW(QDJSON::decodeDate(nlohmann::json("0")), JSONDecodingError);
}

TEST(QDJSON, Base64RoundTripsAndRejectsMalformedText)
{
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foobar", "Zm9vYmFy" } };
    for (const auto& c : cases) {
        const Data bytes(c.plain, c.plain + std::strlen(c.plain));
        EXPECT_EQ(QDJSON::base64Encode(bytes), c.encoded);
        EXPECT_EQ(QDJSON::base64Decode(c.encoded), bytes);
    }
    // In order: a length that is no multiple of four, a digit after padding, a lone digit that
    // cannot fill a byte, a character outside the alphabet, and padding before the last group.
    for (const char* bad : { "Zg=", "Zg=a", "Z===", "Zm9v!A==", "Zg==Zg==" }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(QDJSON::base64Decode(bad), JSONDecodingError);
    }
}

TEST(QDJSON, EncodesCompactlyAndDecodesBack)
{
    const Sample sample { "a b", QDDate::fromTimestamp(978307201.5), Data { 1, 2, 3 } };
    const Data bytes = QDJSON::encodeObject(sample);
    // nlohmann keeps object keys sorted, so blob comes first although to_json lists name first.
    // The date is 1.5 seconds past the start of 2001.
    EXPECT_EQ(text(bytes), R"({"blob":"AQID","name":"a b","when":1.5})");
    const Sample back = QDJSON::decodeObject<Sample>(bytes);
    EXPECT_EQ(back.name, sample.name);
    EXPECT_EQ(back.when, sample.when);
    EXPECT_EQ(back.blob, sample.blob);
}

TEST(QDJSON, NonFiniteNumbersCannotBeEncoded)
{
    // nlohmann would write such numbers as null without complaint. The infinity sits inside a list
    // to show that nested values are checked too.
    nlohmann::json value = { { "list", { 1.0, std::numeric_limits<double>::infinity() } } };
    EXPECT_THROW(QDJSON::encode(value), JSONEncodingError);
    EXPECT_THROW(QDJSON::encode(nlohmann::json(std::nan(""))), JSONEncodingError);
}

TEST(QDJSON, DecodingFailuresHaveOneType)
{
    const std::string malformed = "{\"name\":";
    EXPECT_THROW(QDJSON::parse(Data(malformed.begin(), malformed.end())), JSONDecodingError);
    const std::string missing = R"({"name":"x","when":0})";
    EXPECT_THROW(QDJSON::decodeObject<Sample>(Data(missing.begin(), missing.end())), JSONDecodingError);
    const std::string wrongKind = R"({"name":1,"when":0,"blob":""})";
    EXPECT_THROW(QDJSON::decodeObject<Sample>(Data(wrongKind.begin(), wrongKind.end())), JSONDecodingError);
}

TEST(QDJSON, NestingIsBoundedBeforeItCanExhaustTheStack)
{
    // Builds depth brackets on each side of a single 1; depth 2 gives [[1]], five characters,
    // which is the 2 * depth + 1 expected below.
    const auto nested = [](int depth) {
        std::string text(depth, '[');
        text += "1";
        text.append(depth, ']');
        return Data(text.begin(), text.end());
    };
    EXPECT_EQ(QDJSON::parse(nested(QDJSON::maxParseDepth)).dump().size(), size_t(2 * QDJSON::maxParseDepth + 1));
    EXPECT_THROW(QDJSON::parse(nested(QDJSON::maxParseDepth + 1)), JSONDecodingError);
    EXPECT_THROW(QDJSON::parse(nested(70000)), JSONDecodingError);
    // These objects are never closed: the parser meets 70000 opening levels and must answer with
    // an exception.
    std::string deepObjects;
    for (int i = 0; i < 70000; ++i)
        deepObjects += "{\"a\":";
    EXPECT_THROW(QDJSON::parse(Data(deepObjects.begin(), deepObjects.end())), JSONDecodingError);
}

} // namespace
