// The locale answers of GetLocalePreference on Linux, read from the POSIX locale
// environment on every call so that they follow changes.
#pragma once

#include <optional>
#include <string>

namespace Vyr
{

class LinuxLocale
{
public:
	// Categories 0 identifier ("de_DE"), 1 language ("de"), 2 country ("DE"), 3 the first
	// preferred interface language ("de-DE"); nothing for any other category.
	static std::optional<std::string> GetLocalePreference(int category);
};

} // namespace Vyr
