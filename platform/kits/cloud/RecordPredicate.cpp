/*
 * Parses a predicate text with its arguments into a list of comparisons and tests records against
 * that list. The text is either TRUEPREDICATE or comparisons joined by AND or &&; there is no OR,
 * NOT or grouping. The parser keeps one position in the text and one in the arguments, and both
 * only move forward, so placeholders take arguments in the order they are written. parse stores
 * the comparisons, and matches looks up each field and has holds decide. An empty list matches
 * every record.
 */
#include "RecordPredicate.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace Cloud {

namespace {

// Holds references to the text and the arguments, so both must outlive the parser; parse uses it
// only within one expression.
class Parser {
public:
    Parser(const std::string& text, const std::vector<TypedValue>& arguments)
        : text_(text)
        , arguments_(arguments)
    {
    }

    // Reads one comparison, then a joiner and another until the text ends. A trailing AND
    // therefore fails, because the next comparison finds no field name.
    std::vector<RecordPredicate::Comparison> all()
    {
        std::vector<RecordPredicate::Comparison> comparisons;
        skipSpace();
        if (word("TRUEPREDICATE")) {
            end();
            return comparisons;
        }
        comparisons.push_back(comparison());
        while (true) {
            skipSpace();
            if (at_ == text_.size()) {
                break;
            }
            if (!word("AND") && !symbol("&&")) {
                fail("expected AND");
            }
            comparisons.push_back(comparison());
        }
        // Each argument must have been taken by a placeholder: "a = %@" with two arguments is
        // refused, so a miscounted call does not pass unnoticed.
        if (next_ != arguments_.size()) {
            fail("more arguments than %@ and %K");
        }
        return comparisons;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw CloudError(ErrorCode::invalidArguments,
            "Unable to parse the query \"" + text_ + "\" at " + std::to_string(at_) + ": " + what);
    }

    void skipSpace()
    {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
            ++at_;
        }
    }

    void end()
    {
        skipSpace();
        if (at_ != text_.size()) {
            fail("unexpected text");
        }
    }

    // Moves past the symbol only on a match, so callers can try one alternative after another from
    // the same place. Leading space is skipped either way.
    bool symbol(const char* expected)
    {
        skipSpace();
        const std::string_view wanted(expected);
        if (text_.compare(at_, wanted.size(), wanted) == 0) {
            at_ += wanted.size();
            return true;
        }
        return false;
    }

    // A keyword, whole and in any case.
    bool word(const char* expected)
    {
        skipSpace();
        const std::size_t size = std::char_traits<char>::length(expected);
        if (at_ + size > text_.size() || strncasecmp(text_.c_str() + at_, expected, size) != 0) {
            return false;
        }
        // The character after the keyword must not continue a name, so "INDEX" is not read as IN.
        if (at_ + size < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_ + size])) || text_[at_ + size] == '_')) {
            return false;
        }
        at_ += size;
        return true;
    }

    // Hands out the next unused argument. %K and %@ share this one sequence: "%K = %@" takes the
    // name first and the value second.
    const TypedValue& argument()
    {
        if (next_ >= arguments_.size()) {
            fail("fewer arguments than %@ and %K");
        }
        return arguments_[next_++];
    }

    std::string key()
    {
        skipSpace();
        if (symbol("%K")) {
            // The argument is used as the field name unchanged, so it may contain characters that
            // the scan for a bare name below would stop at.
            const auto* name = std::get_if<std::string>(&argument().value);
            if (!name || name->empty()) {
                fail("%K needs a text argument");
            }
            return *name;
        }
        const std::size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) {
            ++at_;
        }
        if (at_ == start || std::isdigit(static_cast<unsigned char>(text_[start]))) {
            fail("expected a field name");
        }
        return text_.substr(start, at_ - start);
    }

    RecordPredicate::Operator op()
    {
        using Op = RecordPredicate::Operator;
        // Longer symbols first, so that "<=" is not read as "<".
        static const std::pair<const char*, Op> symbols[] = { { "==", Op::equal }, { "!=", Op::notEqual },
            { "<>", Op::notEqual }, { "<=", Op::lessOrEqual }, { "=<", Op::lessOrEqual }, { ">=", Op::greaterOrEqual },
            { "=>", Op::greaterOrEqual }, { "=", Op::equal }, { "<", Op::less }, { ">", Op::greater } };
        for (const auto& [text, found] : symbols) {
            if (symbol(text)) {
                return found;
            }
        }
        if (word("BEGINSWITH")) {
            return Op::beginsWith;
        }
        if (word("CONTAINS")) {
            return Op::contains;
        }
        if (word("IN")) {
            return Op::in;
        }
        fail("expected a comparison");
    }

    TypedValue scalar()
    {
        skipSpace();
        if (symbol("%@")) {
            const TypedValue& value = argument();
            // A list cannot stand for a single value. A test against several values is written IN
            // {%@, %@}, with one argument per item.
            if (std::holds_alternative<TypedList>(value.value)) {
                fail("a list argument");
            }
            return value;
        }
        if (at_ < text_.size() && (text_[at_] == '\'' || text_[at_] == '"')) {
            const char quote = text_[at_++];
            std::string value;
            while (at_ < text_.size() && text_[at_] != quote) {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the text. There are no special escapes: \n gives the letter n.
                if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
                    ++at_;
                }
                value += text_[at_++];
            }
            if (at_ == text_.size()) {
                fail("unterminated text");
            }
            ++at_;
            return { value };
        }
        // std::strtod reports where the number ended, which tells how far to move: in "12.5 AND"
        // it stops after four characters. An unmoved pointer means there was no number. Numbers
        // are kept as double, even whole ones.
        const char* start = text_.c_str() + at_;
        char* stop = nullptr;
        const double number = std::strtod(start, &stop);
        if (stop == start) {
            fail("expected a value");
        }
        at_ += static_cast<std::size_t>(stop - start);
        return { number };
    }

    RecordPredicate::Comparison comparison()
    {
        // Braced initialization evaluates left to right, which guarantees that the field name is
        // read before the operator; a function call's arguments would give no such order.
        RecordPredicate::Comparison found { key(), op(), {} };
        if (found.op != RecordPredicate::Operator::in) {
            found.value = scalar();
            return found;
        }
        if (!symbol("{")) {
            fail("IN needs a list");
        }
        TypedList items;
        // "IN {}" is accepted and gives an empty list, which no field matches. After a comma
        // another value is required, so "{1,}" fails.
        if (!symbol("}")) {
            do {
                items.push_back(scalar());
            } while (symbol(","));
            if (!symbol("}")) {
                fail("expected }");
            }
        }
        // For IN the value is a list in every case, which holds relies on when it reads it without
        // a check.
        found.value = { std::move(items) };
        return found;
    }

    const std::string& text_;
    const std::vector<TypedValue>& arguments_;
    std::size_t at_ = 0;
    std::size_t next_ = 0;
};

// -1, 0 or 1 for values of one kind that order; absent for others.
std::optional<int> order(const TypedValue& a, const TypedValue& b)
{
    const auto compare = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (const auto* x = std::get_if<double>(&a.value), *y = std::get_if<double>(&b.value); x && y) {
        return compare(*x, *y);
    }
    if (const auto* x = std::get_if<std::string>(&a.value), *y = std::get_if<std::string>(&b.value); x && y) {
        return compare(*x, *y);
    }
    if (const auto* x = std::get_if<Date>(&a.value), *y = std::get_if<Date>(&b.value); x && y) {
        return compare(*x, *y);
    }
    return std::nullopt;
}

// Kinds that have an order are equal when neither side is less; references, locations and bytes
// are compared directly. Different kinds, and lists, are not equal: the number 3 does not equal
// the text "3".
bool same(const TypedValue& a, const TypedValue& b)
{
    if (const auto ordered = order(a, b)) {
        return *ordered == 0;
    }
    if (const auto* x = std::get_if<Reference>(&a.value), *y = std::get_if<Reference>(&b.value); x && y) {
        return x->recordID == y->recordID;
    }
    if (const auto* x = std::get_if<Location>(&a.value), *y = std::get_if<Location>(&b.value); x && y) {
        return *x == *y;
    }
    if (const auto* x = std::get_if<Bytes>(&a.value), *y = std::get_if<Bytes>(&b.value); x && y) {
        return *x == *y;
    }
    return false;
}

bool holds(const TypedValue& field, const RecordPredicate::Comparison& comparison)
{
    using Op = RecordPredicate::Operator;
    switch (comparison.op) {
    case Op::equal:
        return same(field, comparison.value);
    case Op::notEqual:
        // As the plain opposite of equal, this also holds for a field of another kind.
        return !same(field, comparison.value);
    case Op::less:
    case Op::lessOrEqual:
    case Op::greater:
    case Op::greaterOrEqual: {
        // Values without a common order fail all four operators, so both "<" and ">=" can be false
        // for the same field.
        const auto ordered = order(field, comparison.value);
        if (!ordered) {
            return false;
        }
        // A field of 3 against 5 orders as -1, so "<" and "<=" hold; 5 against 5 gives 0, so "<="
        // and ">=" hold.
        return comparison.op == Op::less       ? *ordered < 0
            : comparison.op == Op::lessOrEqual ? *ordered <= 0
            : comparison.op == Op::greater     ? *ordered > 0
                                               : *ordered >= 0;
    }
    // The test is case-sensitive, and an empty prefix matches any text field.
    case Op::beginsWith: {
        const auto* text = std::get_if<std::string>(&field.value);
        const auto* prefix = std::get_if<std::string>(&comparison.value.value);
        return text && prefix && text->starts_with(*prefix);
    }
    // Tests membership in a list field, not a substring: a text field gives false whatever it
    // contains.
    case Op::contains: {
        const auto* items = std::get_if<TypedList>(&field.value);
        if (!items) {
            return false;
        }
        for (const auto& item : *items) {
            if (same(item, comparison.value)) {
                return true;
            }
        }
        return false;
    }
    case Op::in:
        for (const auto& item : std::get<TypedList>(comparison.value.value)) {
            if (same(field, item)) {
                return true;
            }
        }
        return false;
    }
    return false;
}

} // namespace

RecordPredicate RecordPredicate::parse(const std::string& text, const std::vector<TypedValue>& arguments)
{
    RecordPredicate predicate;
    predicate.comparisons_ = Parser(text, arguments).all();
    return predicate;
}

// The first failing comparison decides. A record lacking the field fails even a "!=" comparison,
// because the lookup comes before the operator.
bool RecordPredicate::matches(const TypedRecord& record) const
{
    for (const auto& comparison : comparisons_) {
        const auto field = record.fields.find(comparison.key);
        if (field == record.fields.end() || !holds(field->second, comparison)) {
            return false;
        }
    }
    return true;
}

} // namespace Cloud
