// The text form of "LastAccessDate": UTC to the second, as 2024-03-05T14:07:09Z.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "QDFoundation.h"

namespace KXISO8601 {

std::string format(Date date);
// Absent for any other form (fractional seconds, another zone, other separators, impossible dates).
std::optional<Date> parse(std::string_view text);

} // namespace KXISO8601
