// The start-up chunk's wrapper of system.getInfo for the language and country codes.

#include "GameFixture.h"

using VyrTest::Game;

namespace
{

// Puts a platform answer for the two codes in place before the start-up chunk wraps it.
class LocaleDelegate : public VyrTest::CountingDelegate
{
public:
	LocaleDelegate(const char* language, const char* country) :
		fLanguage(language),
		fCountry(country)
	{
	}
	void DidInitLuaLibraries(const Vyr::Runtime& runtime) const override
	{
		lua_State* L = runtime.L();
		lua_getglobal(L, "system");
		lua_pushstring(L, fLanguage);
		lua_pushstring(L, fCountry);
		lua_pushcclosure(L, GetInfo, 2);
		lua_setfield(L, -2, "getInfo");
		lua_pop(L, 1);
	}

private:
	static int GetInfo(lua_State* L)
	{
		const char* key = luaL_checkstring(L, 1);
		if (std::string(key) == "isoLanguageCode")
		{
			lua_pushvalue(L, lua_upvalueindex(1));
		}
		else if (std::string(key) == "isoCountryCode")
		{
			lua_pushvalue(L, lua_upvalueindex(2));
		}
		else
		{
			lua_pushnil(L);
		}
		return 1;
	}

	const char* fLanguage;
	const char* fCountry;
};

TEST(SystemInfoWrapper, LanguageCodesAreLowerCaseWithScriptForChinese)
{
	struct
	{
		const char* language;
		const char* country;
		const char* expectedLanguage;
		const char* expectedCountry;
	} const cases[] = {
		{"zh_TW", "TW", "zh-tw-hant", "tw"},
		{"zh_CN", "CN", "zh-cn-hans", "cn"},
		{"zh", "SG", "zh-hans", "sg"},
		{"zh-Hant", "CN", "zh-hant", "cn"},
		{"en_US", "US", "en-us", "us"},
		{nullptr, nullptr, "", ""},
	};
	for (const auto& c : cases)
	{
		// The runtime calls its delegate until it goes, so the delegate is made first.
		LocaleDelegate delegate(c.language, c.country);
		Game game({{"main.lua", "language, country = system.getInfo('isoLanguageCode'), system.getInfo('isoCountryCode')"}});
		game.runtime->SetDelegate(&delegate);
		game.Run(1);
		EXPECT_EQ(c.expectedLanguage, game.Global("language")) << (c.language ? c.language : "(none)");
		EXPECT_EQ(c.expectedCountry, game.Global("country")) << (c.country ? c.country : "(none)");
	}
}

} // namespace
