/*
 * Checks that writing a number as text follows a locale passed in, while plain ToString and
 * reading numbers from text ignore the locale of the process. The fixture looks for a locale with
 * a decimal comma, generates one if needed, and skips the test when neither works. The tests
 * change process-wide locale state, so the fixture's teardown has to put it back before another
 * test runs.
 */
#include "Preferences/Vyr_PreferenceValue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define VYR_HAS_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VYR_HAS_LEAK_CHECKER 1
#endif
#endif
#if VYR_HAS_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace
{

// glibc keeps a copy of LOCPATH for every named locale it loads from there and never
// frees it; those allocations are not ours to report.
class LocaleLoading
{
public:
#if VYR_HAS_LEAK_CHECKER
	// Leak tracking is off from construction to destruction, so the object must stay in scope for
	// the whole locale load.
	LocaleLoading()
	{
		__lsan_disable();
	}
	~LocaleLoading()
	{
		__lsan_enable();
	}
#endif
};

using Vyr::PreferenceValue;

const char kCommaLocale[] = "de_DE.UTF-8";

// The named std::locale constructor throws for an unknown name. Assignment comes after
// construction, so on false the caller's locale is unchanged.
bool TryLocale(const char* name, std::locale& locale)
{
	const LocaleLoading loading;
	try
	{
		locale = std::locale(name);
		return true;
	}
	catch (const std::runtime_error&)
	{
		return false;
	}
}

// A locale whose decimal separator is a comma: the installed one, else one generated
// with localedef into a temporary folder named by LOCPATH.
class CommaLocaleTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (TryLocale(kCommaLocale, fLocale))
		{
			return;
		}
		const char* temporary = std::getenv("TMPDIR");
		// An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X characters in
		// place, so the pattern then holds the real path.
		std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/vyr-locale-XXXXXX";
		if (!::mkdtemp(pattern.data()))
		{
			GTEST_SKIP() << "no temporary folder for a generated locale";
		}
		// Set only once the folder exists, so TearDown has nothing to delete when the installed
		// locale was used or mkdtemp failed.
		fFolder = pattern;
		const std::string command =
			"localedef -i de_DE -f UTF-8 '" + fFolder + "/" + kCommaLocale + "' >/dev/null 2>&1";
		// A nonzero status does not end the setup: the second TryLocale decides, and the status
		// only appears in the skip message.
		const int status = std::system(command.c_str());
		::setenv("LOCPATH", fFolder.c_str(), 1);
		if (!TryLocale(kCommaLocale, fLocale))
		{
			GTEST_SKIP() << "no locale with a decimal comma is available (localedef status " << status << ")";
		}
	}

	void TearDown() override
	{
		std::setlocale(LC_ALL, "C");
		std::locale::global(std::locale::classic());
		if (!fFolder.empty())
		{
			::unsetenv("LOCPATH");
			std::filesystem::remove_all(fFolder);
		}
	}

	std::locale fLocale;
	std::string fFolder;
};

TEST_F(CommaLocaleTest, TextIsWrittenWithTheGivenLocale)
{
	ASSERT_EQ(std::use_facet<std::numpunct<char>>(fLocale).decimal_point(), ',');
	EXPECT_EQ(*PreferenceValue(2.5f).ToStringWithLocale(fLocale).GetValue(), "2,5");
	// Six significant digits are kept, so 1234567 is written as 1,23457e+06, with the comma from
	// the locale.
	EXPECT_EQ(*PreferenceValue(1234567.0).ToStringWithLocale(fLocale).GetValue(), "1,23457e+06");
	EXPECT_EQ(*PreferenceValue(int32_t(-1234567)).ToStringWithLocale(fLocale).GetValue(), "-1.234.567");
	EXPECT_EQ(*PreferenceValue(true).ToStringWithLocale(fLocale).GetValue(), "true");
	// The classic locale has no grouping, whatever the process's locale is.
	std::locale::global(fLocale);
	EXPECT_EQ(*PreferenceValue(int32_t(-1234567)).ToString().GetValue(), "-1234567");
	EXPECT_EQ(*PreferenceValue(2.5).ToString().GetValue(), "2.5");
}

TEST_F(CommaLocaleTest, NumbersAreReadTheSameUnderAnyProcessLocale)
{
	{
		const LocaleLoading loading;
		ASSERT_NE(std::setlocale(LC_ALL, kCommaLocale), nullptr);
	}
	// With both the C and the C++ locale switched, a parser that relied on either would take the
	// comma as its separator.
	std::locale::global(fLocale);
	ASSERT_STREQ(std::localeconv()->decimal_point, ",");

	const auto decimal = PreferenceValue("2.5").ToDouble();
	ASSERT_TRUE(decimal.HasSucceeded());
	EXPECT_EQ(decimal.GetValue(), 2.5);
	const auto comma = PreferenceValue("2,5").ToFloat();
	ASSERT_TRUE(comma.HasSucceeded());
	// Reading stops at the comma, so "2,5" gives 2 and still counts as a success.
	EXPECT_EQ(comma.GetValue(), 2.0f);
	// The dot is a decimal point here, not German digit grouping, so the result is 1 and not 1234.
	EXPECT_EQ(PreferenceValue("1.234").ToSignedInt32().GetValue(), 1);
	const auto accepted = PreferenceValue("3.7").ToAcceptedType(
		[]
		{
			PreferenceValue::TypeSet set;
			set.Add(PreferenceValue::kTypeSignedInt32);
			return set;
		}());
	// 3.7 is rounded to 4, not cut to 3, when only a signed 32-bit integer is accepted.
	EXPECT_EQ(accepted.GetValue(), PreferenceValue(int32_t(4)));
}

} // namespace
