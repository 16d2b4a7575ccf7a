// The query predicates a game may send: TRUEPREDICATE, or comparisons joined by AND (or &&). A
// comparison is `key op value` with op one of == = != <> < <= > >= BEGINSWITH CONTAINS IN; a
// value is a quoted text, a number, %@ (the next argument) or, after IN, a list {v, v, …};
// %K takes the key from the next argument. Keywords ignore case.
#pragma once

#include "TypedRecord.h"

#include <string>
#include <vector>

namespace Cloud {

class RecordPredicate {
public:
    // Throws CloudError(invalidArguments) naming where the text went wrong.
    static RecordPredicate parse(const std::string& text, const std::vector<TypedValue>& arguments);

    bool matches(const TypedRecord& record) const;

    enum class Operator { equal,
        notEqual,
        less,
        lessOrEqual,
        greater,
        greaterOrEqual,
        beginsWith,
        contains,
        in };
    struct Comparison {
        std::string key;
        Operator op;
        TypedValue value;
    };

private:
    std::vector<Comparison> comparisons_;
};

} // namespace Cloud
