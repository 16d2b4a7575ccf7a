#include "linux/Preferences/Vyr_LinuxLocale.h"

#include <cstdlib>

namespace Vyr
{

namespace
{

// The POSIX order for the messages category: LC_ALL, then LC_MESSAGES, then LANG.
std::string CurrentLocaleName()
{
	for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
	{
		const char* value = std::getenv(variable);
		if (value && *value)
		{
			return value;
		}
	}
	return "";
}

// "de_DE.UTF-8@euro" gives "de_DE"; the C and POSIX locales read as "en_US_POSIX".
std::string IdentifierOf(const std::string& name)
{
	const std::string identifier = name.substr(0, name.find_first_of(".@"));
	if (identifier.empty() || identifier == "C" || identifier == "POSIX")
	{
		return "en_US_POSIX";
	}
	return identifier;
}

std::string LanguageOf(const std::string& identifier)
{
	return identifier.substr(0, identifier.find('_'));
}

std::string CountryOf(const std::string& identifier)
{
	const size_t start = identifier.find('_');
	if (start == std::string::npos)
	{
		return "";
	}
	const size_t end = identifier.find('_', start + 1);
	return identifier.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

std::string LanguageTag(const std::string& identifier)
{
	const std::string country = CountryOf(identifier);
	return LanguageOf(identifier) + (country.empty() ? "" : "-" + country);
}

// The first entry of LANGUAGE (a list of languages separated by ":"), which counts only
// when a locale other than C is set; else the locale's own language.
std::string InterfaceLanguage()
{
	const std::string name = CurrentLocaleName();
	const std::string identifier = IdentifierOf(name);
	const char* languages = std::getenv("LANGUAGE");
	if (languages && *languages && identifier != "en_US_POSIX")
	{
		const std::string list = languages;
		size_t start = 0;
		while (start <= list.size())
		{
			const size_t end = list.find(':', start);
			const std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
			if (!entry.empty())
			{
				return LanguageTag(IdentifierOf(entry));
			}
			if (end == std::string::npos)
			{
				break;
			}
			start = end + 1;
		}
	}
	return LanguageTag(identifier);
}

} // namespace

std::optional<std::string> LinuxLocale::GetLocalePreference(int category)
{
	switch (category)
	{
	case 0:
		return IdentifierOf(CurrentLocaleName());
	case 1:
		return LanguageOf(IdentifierOf(CurrentLocaleName()));
	case 2:
		return CountryOf(IdentifierOf(CurrentLocaleName()));
	case 3:
		return InterfaceLanguage();
	default:
		return std::nullopt;
	}
}

} // namespace Vyr
