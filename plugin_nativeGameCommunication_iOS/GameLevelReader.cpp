// Catalogue documents are large (a level has 55 keys, a catalogue thousands of levels), so they are
// read by one pass straight into GameLevel records rather than through a JSON tree. The reader
// accepts exactly the JSON grammar and applies the lenient field rules of the level record.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "GameLevel.h"
#include "QDJSONCoding.h"
#include "QDUTF8.h"

namespace {

// The values are positions: they index the key table and the successor table, and value() switches
// on them. A new plain key goes before firstTitle, at the same place in plainKeys, and needs its
// own case in value(), or its value is skipped.
enum class Field : int {
    unknown = -1,
    path,
    originalPath,
    title,
    artist,
    artistFolder,
    city,
    province,
    tags,
    accentColor,
    dailyPuzzle,
    weeklyBonus,
    aowGroup,
    wallpaper,
    milestone,
    uuid,
    imageWidth,
    imageHeight,
    odr,
    odrPreservation,
    odrTag,
    firstTitle, // the 35 localized titles follow in their order
};

// 20 plain keys and 35 titles make 55.
constexpr int fieldCount = static_cast<int>(Field::firstTitle) + 35;

// In the order of Field, since the position in this list is the field number.
const std::array<std::string_view, static_cast<int>(Field::firstTitle)> plainKeys = {
    "path",
    "originalPath",
    "title",
    "artist",
    "artistFolder",
    "city",
    "province",
    "tags",
    "accentColor",
    "dailyPuzzle",
    "weeklyBonus",
    "aowGroup",
    "wallpaper",
    "milestone",
    "uuid",
    "imageWidth",
    "imageHeight",
    "odr",
    "odrPreservation",
    "odrTag",
};

// Both directions of the key table: number to name for checking a guess, name to number for the
// full search. The entries are views, so the texts they point at must live as long as the table.
struct Keys {
    std::array<std::string_view, fieldCount> names {};
    std::unordered_map<std::string_view, int> index;

    Keys()
    {
        for (int i = 0; i < static_cast<int>(plainKeys.size()); ++i)
            names[i] = plainKeys[i];
        // Localized title i gets number 20 + i, which value() turns back into i.
        for (int i = 0; i < 35; ++i)
            names[static_cast<int>(Field::firstTitle) + i] = GameLevel::localizedTitles()[i].key;
        for (int i = 0; i < fieldCount; ++i)
            index.emplace(names[i], i);
    }
};

const Keys& keys()
{
    // Built on first use and then shared by all readers.
    static const Keys table;
    return table;
}

// A JSON number as the lenient readers see it.
struct Number {
    // Whole numbers that fit in 64 signed bits are integer; larger positive ones up to 2^64 - 1
    // are unsignedInteger; anything with a fraction or exponent, or beyond those ranges, is real.
    // Only the member that belongs to the kind is meaningful.
    enum Kind { integer,
        unsignedInteger,
        real } kind
        = integer;
    std::int64_t integerValue = 0;
    std::uint64_t unsignedValue = 0;
    double realValue = 0;

    double asDouble() const
    {
        return kind == integer        ? static_cast<double>(integerValue)
            : kind == unsignedInteger ? static_cast<double>(unsignedValue)
                                      : realValue;
    }
};

// A cursor over text that it does not own, so the text must outlive the reader. Methods read from
// the cursor and leave it just behind what they consumed; failures throw, so there is no way back
// to an earlier position. document() and single() each consume the whole text, and a reader serves
// one such call.
class Reader {
public:
    explicit Reader(std::string_view text)
        : begin_(text.data())
        , p_(text.data())
        , end_(text.data() + text.size())
    {
    }

    // Accepts "[]" as an empty catalogue. One malformed level fails the whole document, with no
    // partial list. After a ',' another object must follow, so "[{},]" is rejected.
    std::vector<GameLevel> document()
    {
        skipSpace();
        expect('[', "an array of levels");
        std::vector<GameLevel> levels;
        if (!closesAt(']')) {
            do {
                skipSpace();
                // Each level gets a record of its own, which is handed over without copying the
                // fields.
                auto fields = std::make_shared<GameLevel::Fields>();
                object(*fields);
                levels.emplace_back(std::move(fields));
            } while (more(']', "',' or ']'"));
        }
        finish();
        return levels;
    }

    GameLevel single()
    {
        skipSpace();
        GameLevel::Fields fields;
        object(fields);
        finish();
        return GameLevel(std::move(fields));
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        // The offset is that of the cursor, which is why some callers step back one byte before
        // failing.
        throw JSONDecodingError("Unreadable catalogue at byte " + std::to_string(p_ - begin_) + ": expected " + what);
    }

    // Gives '\0' at the end of the text. No rule of the grammar accepts that character, so callers
    // can test the next byte without a separate end check.
    char peek() const { return p_ < end_ ? *p_ : '\0'; }

    void expect(char c, const char* what)
    {
        if (peek() != c)
            fail(what);
        ++p_;
    }

    void skipSpace()
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    void finish()
    {
        skipSpace();
        // Anything but white space after the value is an error.
        if (p_ != end_)
            fail("the end of the document");
    }

    // Just inside an opening bracket: true, with the closing one read, when the list is empty.
    bool closesAt(char close)
    {
        skipSpace();
        if (peek() != close)
            return false;
        ++p_;
        return true;
    }

    // After an element: true, with the ',' read, when another follows; otherwise reads the closing bracket.
    bool more(char close, const char* what)
    {
        skipSpace();
        if (peek() == ',') {
            ++p_;
            return true;
        }
        expect(close, what);
        return false;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    unsigned codeUnit()
    {
        // The length is checked up front because the loop reads bytes without looking for the end.
        if (end_ - p_ < 4)
            fail("four hexadecimal digits");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(*p_++);
            if (digit < 0)
                fail("four hexadecimal digits");
            // "00e9" gives 14 * 16 + 9 = 233.
            value = value * 16 + static_cast<unsigned>(digit);
        }
        return value;
    }

    static void appendUTF8(std::string& out, unsigned code)
    {
        // The ranges choose one to four bytes. Code 0xE9 takes two: 0xC0 | 3 is 0xC3 and 0x80 |
        // 0x29 is 0xA9.
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // The end of the run of bytes that need no attention in a string: no quote, backslash or control
    // character. Eight bytes are tested at a time.
    static const char* plainRunEnd(const char* p, const char* end)
    {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        while (end - p >= 8) {
            std::uint64_t word;
            // Copying avoids an unaligned read through a cast pointer.
            std::memcpy(&word, p, 8);
            // The exclusive or turns a matching byte into zero, and (x - 1) & ~x then sets its
            // high bit: a quote gives 0x00, then 0xFF. The last term does the same for bytes below
            // 0x20, while ~word leaves out bytes from 0x80 up, so UTF-8 text passes as plain. A
            // borrow may also flag a neighbour of a real hit, so the word only tells that there is
            // one; the byte loop below finds where.
            const std::uint64_t quote = word ^ (ones * '"');
            const std::uint64_t backslash = word ^ (ones * '\\');
            const std::uint64_t special = ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | ((word - ones * 0x20) & ~word);
            if (special & highs)
                break;
            p += 8;
        }
        // Finds the exact stop in a flagged word and handles the last bytes, fewer than eight.
        while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
            ++p;
        return p;
    }

    // The string at the cursor, which must open with '"'; its bytes were checked as UTF-8 up front.
    void string(std::string& out)
    {
        expect('"', "a string");
        out.clear();
        for (;;) {
            // Whole runs are copied at once; only the byte that ends a run is examined.
            const char* run = p_;
            p_ = plainRunEnd(p_, end_);
            out.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_)
                fail("the end of a string");
            const char c = *p_++;
            if (c == '"')
                return;
            if (c != '\\') {
                // Steps back so that the reported offset is that of the control character.
                --p_;
                fail("no control character in a string");
            }
            if (p_ == end_)
                fail("an escape");
            switch (*p_++) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case '/':
                out.push_back('/');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                unsigned code = codeUnit();
                // A low half is valid only right after a high one, where the code below consumes
                // it.
                if (code >= 0xDC00 && code <= 0xDFFF)
                    fail("a high surrogate before a low one");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                        fail("a low surrogate");
                    p_ += 2;
                    const unsigned low = codeUnit();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail("a low surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUTF8(out, code);
                break;
            }
            default:
                --p_;
                fail("a valid escape");
            }
        }
    }

    // First walks over the number by the JSON grammar, then converts the bytes it covered. The
    // walk matters because from_chars would also take forms that JSON forbids.
    Number number()
    {
        const char* start = p_;
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            ++p_;
        }
        if (peek() == '0') {
            // A leading zero stands alone: of "01" only the 0 is read, and the caller then fails
            // on the 1.
            ++p_;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9')
                ++p_;
        } else {
            fail("a digit");
        }
        bool real = false;
        if (peek() == '.') {
            real = true;
            ++p_;
            if (!(peek() >= '0' && peek() <= '9'))
                fail("a digit after '.'");
            while (peek() >= '0' && peek() <= '9')
                ++p_;
        }
        if (peek() == 'e' || peek() == 'E') {
            real = true;
            ++p_;
            if (peek() == '+' || peek() == '-')
                ++p_;
            if (!(peek() >= '0' && peek() <= '9'))
                fail("a digit in the exponent");
            while (peek() >= '0' && peek() <= '9')
                ++p_;
        }
        Number out;
        // Negative numbers are tried as signed and the others as unsigned, so 9223372036854775807
        // stays integer and 9223372036854775808 becomes unsignedInteger. A whole number that fits
        // neither, such as 18446744073709551616, falls through and is read as real.
        if (!real && negative) {
            if (std::from_chars(start, p_, out.integerValue).ec == std::errc())
                return out;
        } else if (!real) {
            if (std::from_chars(start, p_, out.unsignedValue).ec == std::errc()) {
                if (out.unsignedValue <= static_cast<std::uint64_t>(INT64_MAX)) {
                    out.integerValue = static_cast<std::int64_t>(out.unsignedValue);
                    return out;
                }
                out.kind = Number::unsignedInteger;
                return out;
            }
        }
        out.kind = Number::real;
        // An out-of-range result leaves the value untouched, so it is set by hand: 1e400 becomes
        // infinity and 1e-400 becomes 0. The field readers turn infinity into their fall-back.
        if (std::from_chars(start, p_, out.realValue).ec == std::errc::result_out_of_range) {
            // Past the range of a double: too large, unless the exponent is negative.
            const char* exponent = std::find_if(start, p_, [](char c) { return c == 'e' || c == 'E'; });
            const bool tiny = exponent != p_ && exponent + 1 != p_ && exponent[1] == '-';
            out.realValue = tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
        }
        return out;
    }

    void literal(const char* word)
    {
        // Does not look past the word; in "truex" the x fails at the next ',' or bracket check.
        const std::size_t length = std::strlen(word);
        if (static_cast<std::size_t>(end_ - p_) < length || std::memcmp(p_, word, length) != 0)
            fail(word);
        p_ += length;
    }

    // Discards one value of any type but still checks its grammar, so an error inside an ignored
    // key fails the document too. The depth limit bounds the recursion on deeply nested input.
    void skipValue(int depth = 0)
    {
        if (depth > 512)
            fail("less deeply nested values");
        skipSpace();
        switch (peek()) {
        case '"':
            // Skipped text is decoded into a reused buffer, which also checks its escapes.
            string(scratch_);
            break;
        case '{': {
            ++p_;
            if (closesAt('}'))
                break;
            do {
                skipSpace();
                string(scratch_);
                skipSpace();
                expect(':', "':'");
                skipValue(depth + 1);
            } while (more('}', "',' or '}'"));
            break;
        }
        case '[': {
            ++p_;
            if (closesAt(']'))
                break;
            do {
                skipValue(depth + 1);
            } while (more(']', "',' or ']'"));
            break;
        }
        case 't':
            literal("true");
            break;
        case 'f':
            literal("false");
            break;
        case 'n':
            literal("null");
            break;
        default:
            // Anything else must be a number, so a stray character or the end of the text is
            // reported here as a missing digit.
            number();
            break;
        }
    }

    // A text field: a string gives its text, any other value the empty text.
    void text(std::string& field)
    {
        if (peek() == '"') {
            string(field);
        } else {
            skipValue();
            field.clear();
        }
    }

    // Consumes the value in either case; absent means that it was not a number.
    std::optional<Number> numberValue()
    {
        const char c = peek();
        if (c == '-' || (c >= '0' && c <= '9'))
            return number();
        skipValue();
        return std::nullopt;
    }

    // Reals count when they are whole and in range: 3, 3.0 and 3e0 all give 3. A fraction such as
    // 3.5, a number past the signed range, and a non-number such as "3" in quotes give 0.
    std::int64_t integerField()
    {
        const auto value = numberValue();
        if (!value)
            return 0;
        switch (value->kind) {
        case Number::integer:
            return value->integerValue;
        case Number::unsignedInteger:
            return 0;
        case Number::real: {
            const double real = value->realValue;
            // -2^63 is exact; 2^63 is the first value past the range.
            if (std::trunc(real) != real || real < -9223372036854775808.0 || real >= 9223372036854775808.0)
                return 0;
            return static_cast<std::int64_t>(real);
        }
        }
        return 0;
    }

    std::optional<float> floatField()
    {
        const auto value = numberValue();
        if (!value)
            return std::nullopt;
        const double real = value->asDouble();
        // Checked before the cast, since converting a double beyond the float range is undefined.
        // 1e39 lies past FLT_MAX, about 3.4e38, and counts as absent.
        if (!(std::fabs(real) <= FLT_MAX))
            return std::nullopt;
        return static_cast<float>(real);
    }

    // Every element a string gives the list; a lone string one element; anything else one empty text.
    void tags(std::vector<std::string>& list)
    {
        list.clear();
        if (peek() == '"') {
            list.emplace_back();
            string(list.back());
            return;
        }
        if (peek() != '[') {
            skipValue();
            list.emplace_back();
            return;
        }
        ++p_;
        if (closesAt(']'))
            return;
        // ["a","b"] gives both texts and [] an empty list, but ["a",1] gives a single empty text.
        // From the first non-string on, the remaining elements are only skipped, and the texts
        // gathered so far are dropped at the end.
        bool allStrings = true;
        do {
            skipSpace();
            if (allStrings && peek() == '"') {
                list.emplace_back();
                string(list.back());
            } else {
                allStrings = false;
                // Starts at depth 1 because the list itself is already one level of nesting.
                skipValue(1);
            }
        } while (more(']', "',' or ']'"));
        if (!allStrings)
            list.assign(1, std::string());
    }

    // Gives the field number of a key, or -1 for an unknown one. The guess costs one text
    // comparison in place of a hash search. If title followed path in the last level, next_[0] is
    // 2, and after path the key is compared with "title" first.
    int lookUp(const std::string& key, int previous)
    {
        const Keys& table = keys();
        // Documents list their keys in the same order in every level; try the one that came next last time.
        if (previous >= 0) {
            const int predicted = next_[previous];
            if (predicted >= 0 && table.names[predicted] == key)
                return predicted;
        }
        const auto found = table.index.find(key);
        const int field = found == table.index.end() ? -1 : found->second;
        // A wrong guess is replaced, so the table adapts when the key order changes.
        if (previous >= 0)
            next_[previous] = field;
        return field;
    }

    void object(GameLevel::Fields& level)
    {
        if (peek() != '{')
            fail("a level object");
        ++p_;
        // Preset for a level without a "tags" key, which thus ends up like one whose tags are
        // unreadable; only "[]" gives an empty list.
        level.tags.assign(1, std::string());
        if (!closesAt('}')) {
            int previous = -1;
            do {
                skipSpace();
                string(key_);
                skipSpace();
                expect(':', "':'");
                skipSpace();
                const int field = lookUp(key_, previous);
                // An unknown key sets this to -1, so the key after it takes the full search. When
                // a key is repeated, the later value replaces the earlier one.
                previous = field;
                value(level, field);
            } while (more('}', "',' or '}'"));
        }
        // Done after the last key, because "path" may come after "originalPath" or be the only one
        // present.
        if (level.originalPath.empty())
            level.originalPath = level.path;
    }

    // Must be called with the cursor on the first byte of the value, as the field readers decide
    // by that byte. Each branch consumes exactly one value, even when its type does not suit the
    // field, so that the next ',' or '}' is found.
    void value(GameLevel::Fields& level, int field)
    {
        if (field >= static_cast<int>(Field::firstTitle)) {
            text(level.*GameLevel::localizedTitles()[field - static_cast<int>(Field::firstTitle)].field);
            return;
        }
        switch (static_cast<Field>(field)) {
        case Field::path:
            text(level.path);
            break;
        case Field::originalPath:
            text(level.originalPath);
            break;
        case Field::title:
            text(level.title);
            break;
        case Field::artist:
            text(level.artist);
            break;
        case Field::artistFolder:
            text(level.artistFolder);
            break;
        case Field::city:
            text(level.city);
            break;
        case Field::province:
            text(level.province);
            break;
        case Field::tags:
            tags(level.tags);
            break;
        case Field::accentColor:
            text(level.accentColor);
            break;
        case Field::dailyPuzzle:
            text(level.dailyPuzzle);
            break;
        case Field::weeklyBonus:
            // Unlike the text fields this one tells an empty string, which is kept as a present
            // value, from a missing or non-string value, which is absent.
            if (peek() == '"') {
                level.weeklyBonus.emplace();
                string(*level.weeklyBonus);
            } else {
                skipValue();
                level.weeklyBonus.reset();
            }
            break;
        case Field::aowGroup:
            level.aowGroup = floatField();
            break;
        case Field::wallpaper:
            text(level.wallpaper);
            break;
        case Field::milestone:
            level.milestone = integerField();
            break;
        case Field::uuid:
            text(level.uuid);
            break;
        case Field::imageWidth:
            level.imageWidth = integerField();
            break;
        case Field::imageHeight:
            level.imageHeight = integerField();
            break;
        case Field::odr:
            text(level.odr);
            break;
        case Field::odrPreservation:
            level.odrPreservation = floatField().value_or(0.0f);
            break;
        case Field::odrTag:
            text(level.odrTag);
            break;
        // Reached for unknown keys, whose number is -1.
        default:
            skipValue();
            break;
        }
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    // The key being read and the skipped text have separate buffers, reused from level to level to
    // save allocations.
    std::string key_;
    std::string scratch_;
    // For each field, the number of the key that last followed it, or -1 when none is known. It is
    // kept across the levels of a document, which is what makes the guesses in lookUp() pay off.
    std::array<int, fieldCount> next_ = [] {
        std::array<int, fieldCount> table {};
        table.fill(-1);
        return table;
    }();
};

// Catalogues are mostly ASCII: runs of it are skipped eight bytes at a time, and each other
// sequence is checked on its own.
void requireUTF8(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // A clear high bit in all eight bytes means that they are ASCII.
            if (!(word & 0x8080808080808080ULL)) {
                p += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(*p);
        if (lead < 0x80) {
            ++p;
            continue;
        }
        // The lead byte gives the length: 0xC3 two bytes, 0xE2 three, 0xF0 four. A stray
        // continuation byte is also taken as two and then rejected by the check, as is a sequence
        // cut off by the end of the text.
        const std::ptrdiff_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3
                                                                      : 2;
        if (end - p < length || !isValidUTF8(std::string_view(p, static_cast<std::size_t>(length)))) {
            throw JSONDecodingError("Unreadable catalogue: the text is not valid UTF-8");
        }
        p += length;
    }
}

} // namespace

// The encoding is checked first because the reader copies string bytes as they stand. An empty
// text is an error, not an empty catalogue; all failures are thrown as JSONDecodingError.
std::vector<GameLevel> decodeGameLevels(std::string_view text)
{
    requireUTF8(text);
    return Reader(text).document();
}

// For a text that is one level object rather than an array, with the same checks and field rules.
GameLevel decodeGameLevel(std::string_view text)
{
    requireUTF8(text);
    return Reader(text).single();
}
