#include "GameLevel.h"

namespace {

constexpr std::string_view emptyPrefix = "__empty__";
constexpr std::string_view placeholderPrefix = "__placeholder__";

}  // namespace

GameLevel::GameLevel(Empty kind, const std::string& first, const std::string& second, bool flag)
    : path(std::string(kind == Empty::empty ? emptyPrefix : placeholderPrefix) + second + first),
      tags(),
      dailyPuzzle(second),
      weeklyBonus(flag ? "x" : "")
{
}

bool GameLevel::isEmptyPlaceholder() const { return path.starts_with(emptyPrefix); }

bool GameLevel::isPlaceholder() const { return path.starts_with(placeholderPrefix); }
