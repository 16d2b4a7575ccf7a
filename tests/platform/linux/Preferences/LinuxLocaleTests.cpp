/*
 * Checks how the locale answers are derived from the environment variables LC_ALL, LC_MESSAGES,
 * LANG and LANGUAGE. Each table row clears the four variables, sets its own and asks for
 * categories 0 to 3: identifier, language code, country and interface language. The variables
 * belong to the whole process, so the fixture clears them before and after each test.
 */
#include "linux/Preferences/Vyr_LinuxLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{

using Vyr::LinuxLocale;

class LinuxLocaleTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		for (const char* variable : kVariables)
		{
			::unsetenv(variable);
		}
	}
	void TearDown() override { SetUp(); }

	// The order matters: the values array in the table test is matched to these names by index.
	static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
};

TEST_F(LinuxLocaleTest, AnswersFollowTheEnvironment)
{
	struct Case
	{
		const char* name;
		const char* lcAll;
		const char* lcMessages;
		const char* lang;
		const char* language;
		const char* identifier;
		const char* languageCode;
		const char* country;
		const char* interfaceLanguage;
	};
	// In the LANGUAGE row, ":nl_BE:de" starts with an empty entry, which is passed over, so nl_BE
	// becomes the interface language "nl-BE". The other three answers still come from LANG, en_GB.
	const Case cases[] = {
		{"nothing set", nullptr, nullptr, nullptr, nullptr, "en_US_POSIX", "en", "US", "en-US"},
		{"C locale ignores LANGUAGE", nullptr, nullptr, "C.UTF-8", "fr", "en_US_POSIX", "en", "US", "en-US"},
		{"LANG with code set and modifier", nullptr, nullptr, "de_DE.UTF-8@euro", nullptr, "de_DE", "de", "DE",
			"de-DE"},
		{"LC_MESSAGES over LANG", nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", nullptr, "fr_CA", "fr", "CA", "fr-CA"},
		{"LC_ALL over everything", "pt_BR", "fr_CA", "de_DE", nullptr, "pt_BR", "pt", "BR", "pt-BR"},
		{"language without country", nullptr, nullptr, "eo", nullptr, "eo", "eo", "", "eo"},
		{"LANGUAGE names the interface language", nullptr, nullptr, "en_GB.UTF-8", ":nl_BE:de", "en_GB", "en", "GB",
			"nl-BE"},
		{"empty values count as unset", "", "", "it_IT", "", "it_IT", "it", "IT", "it-IT"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Without this, variables set by the previous row would leak into this one.
		SetUp();
		const char* values[] = {c.lcAll, c.lcMessages, c.lang, c.language};
		for (size_t i = 0; i < 4; ++i)
		{
			// A null leaves the variable unset, while "" sets it to an empty value; the last row
			// needs that difference.
			if (values[i])
			{
				::setenv(kVariables[i], values[i], 1);
			}
		}
		EXPECT_EQ(LinuxLocale::GetLocalePreference(0), std::optional<std::string>(c.identifier));
		EXPECT_EQ(LinuxLocale::GetLocalePreference(1), std::optional<std::string>(c.languageCode));
		EXPECT_EQ(LinuxLocale::GetLocalePreference(2), std::optional<std::string>(c.country));
		EXPECT_EQ(LinuxLocale::GetLocalePreference(3), std::optional<std::string>(c.interfaceLanguage));
	}
}

TEST_F(LinuxLocaleTest, UnknownCategoriesHaveNoAnswer)
{
	// Categories outside 0 to 3 give no value at all, which differs from the empty country of
	// "eo".
	EXPECT_FALSE(LinuxLocale::GetLocalePreference(4).has_value());
	EXPECT_FALSE(LinuxLocale::GetLocalePreference(-1).has_value());
}

} // namespace
