/*
 * Builds placeholder levels whose kind is told only by the prefix of their path. The two checks
 * read that prefix back, so it must stay at the front.
 */
#include "GameLevel.h"

namespace {

constexpr std::string_view emptyPrefix = "__empty__";
constexpr std::string_view placeholderPrefix = "__placeholder__";

GameLevel::Fields placeholderFields(GameLevel::Empty kind, const std::string& first, const std::string& second, bool flag)
{
    GameLevel::Fields fields;
    // The second text comes before the first: kind empty with "a" and "b" gives "__empty__ba".
    fields.path = std::string(kind == GameLevel::Empty::empty ? emptyPrefix : placeholderPrefix) + second + first;
    fields.tags.clear();
    fields.dailyPuzzle = second;
    fields.weeklyBonus = flag ? "x" : "";
    return fields;
}

} // namespace

GameLevel::GameLevel(Empty kind, const std::string& first, const std::string& second, bool flag)
    : GameLevel(placeholderFields(kind, first, second, flag))
{
}

bool GameLevel::isEmptyPlaceholder() const
{
    return fields_->path.starts_with(emptyPrefix);
}

bool GameLevel::isPlaceholder() const
{
    return fields_->path.starts_with(placeholderPrefix);
}
