/*
 * Carries values between Lua and the game service in both directions, and turns service codes,
 * dates and positions into forms a game can read. On the way out, TableToJSON walks a table
 * through TableToObject and ValueToJSON, which call each other for nested tables; on the way back,
 * PushJSON parses the bytes and PushValue rebuilds them recursively. Table keys and listed values
 * both pass through ToNSStringArg, so a number gets the same text in either place. Nothing is
 * remembered between calls, and apart from the value PushJSON adds, the Lua stack ends as it
 * began.
 */
#include "Vyr_GameCenterValues.h"

#include "QDBoundedJSON.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace Vyr
{

// The type is tested before any conversion, so a number on the stack is never turned into a string
// in place. "%g" keeps six significant digits: 5 gives "5", 0.25 gives "0.25" and 1234567 gives
// "1.23457e+06".
std::optional<std::string> ToNSStringArg(lua_State* L, int index)
{
	if (lua_type(L, index) == LUA_TNUMBER)
	{
		char text[64];
		std::snprintf(text, sizeof(text), "%g", lua_tonumber(L, index));
		return std::string(text);
	}
	if (lua_type(L, index) == LUA_TSTRING)
	{
		size_t length = 0;
		const char* text = lua_tolstring(L, index, &length);
		return std::string(text, length);
	}
	return std::nullopt;
}

} // namespace Vyr

namespace Orvane
{
namespace gamecenterValues
{

using nlohmann::json;

namespace
{

// Deeper tables (a table that holds itself among them) are left out.
constexpr int kMaximumDepth = 64;

std::optional<json> ValueToJSON(lua_State* L, int index, int depth);

json TableToObject(lua_State* L, int index, int depth)
{
	// A relative index would point elsewhere once the loop pushes keys and values, so it is made
	// absolute first: with 5 values on the stack, -1 becomes 5 - 1 + 1 = 5.
	index = index < 0 ? lua_gettop(L) + index + 1 : index;
	json object = json::object();
	// Each level holds a key, a value and a key's copy on the stack.
	if (!lua_checkstack(L, 4))
	{
		return object;
	}
	lua_pushnil(L);
	while (lua_next(L, index) != 0)
	{
		std::optional<std::string> key;
		if (lua_type(L, -2) == LUA_TSTRING || lua_type(L, -2) == LUA_TNUMBER)
		{
			// A copy: lua_tolstring on a number key would turn it into a string and upset lua_next.
			lua_pushvalue(L, -2);
			key = Vyr::ToNSStringArg(L, -1);
			lua_pop(L, 1);
		}
		// The key's copy is already popped, so -1 is the entry's value again. A key that is
		// neither text nor a number leaves the entry out.
		std::optional<json> value = key ? ValueToJSON(L, -1, depth) : std::nullopt;
		if (value)
		{
			// The number 1 and the string "1" give the same key text; the entry visited later
			// replaces the earlier one.
			object[*key] = std::move(*value);
		}
		// Only the value goes; lua_next needs the key left on top to find the next entry.
		lua_pop(L, 1);
	}
	return object;
}

// An empty result tells TableToObject to leave the entry out. The top table has depth 0 and each
// nested one adds 1, so a table at depth 64 is still written but tables inside it are not.
std::optional<json> ValueToJSON(lua_State* L, int index, int depth)
{
	switch (lua_type(L, index))
	{
	case LUA_TSTRING:
	{
		size_t length = 0;
		const char* text = lua_tolstring(L, index, &length);
		return json(std::string(text, length));
	}
	case LUA_TNUMBER:
	{
		const double number = lua_tonumber(L, index);
		// JSON has no form for NaN or infinity.
		if (!std::isfinite(number))
		{
			return std::nullopt;
		}
		// Whole numbers become JSON integers, so 3 is written as 3 and not 3.0. The bound is 2^53,
		// below which a double holds every whole number exactly and the cast loses nothing.
		if (number == std::floor(number) && std::fabs(number) < 9007199254740992.0)
		{
			return json(static_cast<long long>(number));
		}
		return json(number);
	}
	case LUA_TBOOLEAN:
		return json(lua_toboolean(L, index) != 0);
	case LUA_TTABLE:
		if (depth >= kMaximumDepth)
		{
			return std::nullopt;
		}
		return TableToObject(L, index, depth + 1);
	default:
		return std::nullopt;
	}
}

// Pushes exactly one value and returns true, or pushes nothing and returns false, as for null. The
// container cases rely on this to keep the new table at -2 when they store an item.
bool PushValue(lua_State* L, const json& value)
{
	switch (value.type())
	{
	case json::value_t::object:
		lua_createtable(L, 0, int(value.size()));
		for (const auto& [key, item] : value.items())
		{
			if (PushValue(L, item))
			{
				lua_setfield(L, -2, key.c_str());
			}
		}
		return true;
	case json::value_t::array:
	{
		lua_createtable(L, int(value.size()), 0);
		int position = 0;
		for (const json& item : value)
		{
			// The position advances only for items that were pushed, so a null leaves no hole: [1,
			// null, 3] becomes {1, 3}.
			if (PushValue(L, item))
			{
				lua_rawseti(L, -2, ++position);
			}
		}
		return true;
	}
	case json::value_t::string:
	{
		const std::string& text = value.get_ref<const std::string&>();
		lua_pushlstring(L, text.data(), text.size());
		return true;
	}
	case json::value_t::boolean:
		lua_pushboolean(L, value.get<bool>());
		return true;
	case json::value_t::number_integer:
		lua_pushnumber(L, lua_Number(value.get<long long>()));
		return true;
	case json::value_t::number_unsigned:
		lua_pushnumber(L, lua_Number(value.get<unsigned long long>()));
		return true;
	case json::value_t::number_float:
		lua_pushnumber(L, value.get<double>());
		return true;
	default:
		return false;
	}
}

} // namespace

std::string TableToJSON(lua_State* L, int index)
{
	if (!lua_istable(L, index))
	{
		return {};
	}
	// Lua strings may hold any bytes; the replace handler puts U+FFFD where they are not UTF-8,
	// where the library's default would throw.
	return TableToObject(L, index, 0).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The order is that of lua_next, which promises none, and repeated values are kept.
std::vector<std::string> TableValues(lua_State* L, int index)
{
	std::vector<std::string> values;
	if (!lua_istable(L, index))
	{
		return values;
	}
	index = index < 0 ? lua_gettop(L) + index + 1 : index;
	lua_pushnil(L);
	while (lua_next(L, index) != 0)
	{
		if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
		{
			values.push_back(*Vyr::ToNSStringArg(L, -1));
		}
		lua_pop(L, 1);
	}
	return values;
}

bool PushJSON(lua_State* L, const std::string& bytes)
{
	if (bytes.empty())
	{
		return false;
	}
	const json value = QDBoundedJSON::parse(bytes);
	return !value.is_discarded() && PushValue(L, value);
}

// Rounding down keeps times before the epoch in the right second: -0.5 becomes -1, where a plain
// cast would give 0. The month names come from the table, not the locale, and the day has no
// leading zero: 0 in GMT gives "00:00 1970/Jan/1".
std::string SummaryDate(Kit::Games::Date date, bool gmt)
{
	static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
	const std::time_t seconds = std::time_t(std::floor(date));
	std::tm parts{};
	if (gmt)
	{
		gmtime_r(&seconds, &parts);
	}
	else
	{
		localtime_r(&seconds, &parts);
	}
	char text[64];
	std::snprintf(text, sizeof(text), "%02d:%02d %04d/%s/%d", parts.tm_hour, parts.tm_min, parts.tm_year + 1900, kMonths[parts.tm_mon], parts.tm_mday);
	return text;
}

std::string LocalizedDate(Kit::Games::Date date)
{
	const std::time_t seconds = std::time_t(std::floor(date));
	std::tm parts{};
	localtime_r(&seconds, &parts);
	char text[96];
	// %x and %X follow the process's current C locale, and %Z adds the zone's name. In the "C"
	// locale the epoch at GMT begins "01/01/70, 00:00:00".
	std::strftime(text, sizeof(text), "%x, %X %Z", &parts);
	return text;
}

const char* OutcomeWord(int outcome)
{
	switch (outcome)
	{
	case Kit::Games::outcomeQuit:
		return "quit";
	case Kit::Games::outcomeWon:
		return "won";
	case Kit::Games::outcomeLost:
		return "lost";
	case Kit::Games::outcomeTied:
		return "tied";
	case Kit::Games::outcomeTimeExpired:
		return "timeExpired";
	case Kit::Games::outcomeFirst:
		return "first";
	case Kit::Games::outcomeSecond:
		return "second";
	case Kit::Games::outcomeThird:
		return "third";
	case Kit::Games::outcomeFourth:
		return "fourth";
	case Kit::Games::outcomeCustomRange:
		return "customRange";
	default:
		return "none";
	}
}

// Searches by asking OutcomeWord for each listed outcome, so the words are spelled in one place. A
// new outcome needs a case there and an entry in this list; "none" matches no entry and reaches
// the final return.
int OutcomeFromWord(const std::optional<std::string>& word)
{
	static const int kOutcomes[] = {Kit::Games::outcomeWon, Kit::Games::outcomeLost, Kit::Games::outcomeQuit, Kit::Games::outcomeTied,
		Kit::Games::outcomeFirst, Kit::Games::outcomeSecond, Kit::Games::outcomeThird, Kit::Games::outcomeFourth,
		Kit::Games::outcomeTimeExpired, Kit::Games::outcomeCustomRange};
	if (word)
	{
		for (int outcome : kOutcomes)
		{
			if (*word == OutcomeWord(outcome))
			{
				return outcome;
			}
		}
	}
	return Kit::Games::outcomeNone;
}

const char* MatchStatusWord(int status)
{
	switch (status)
	{
	case Kit::Games::statusOpen:
		return "open";
	case Kit::Games::statusEnded:
		return "ended";
	case Kit::Games::statusMatching:
		return "matching";
	default:
		return "unknown";
	}
}

const char* ChallengeStateWord(int state)
{
	switch (state)
	{
	case 1:
		return "pending";
	case 2:
		return "complete";
	case 3:
		return "declined";
	default:
		return "invalid";
	}
}

Kit::Games::MatchmakingMode MatchmakingModeFor(const std::optional<std::string>& word)
{
	using Kit::Games::MatchmakingMode;
	if (word && *word == "nearbyOnly")
	{
		return MatchmakingMode::nearbyOnly;
	}
	if (word && *word == "automatchOnly")
	{
		return MatchmakingMode::automatchOnly;
	}
	if (word && *word == "inviteOnly")
	{
		return MatchmakingMode::inviteOnly;
	}
	return MatchmakingMode::platformDefault;
}

// Tries the indices after the current one modulo the count: with 3 participants and current 2, it
// tries 0, 1, then 2. The last step lands on the current one, which is returned even if it has
// quit too.
int NextParticipant(const Kit::Games::TurnBasedMatch& match)
{
	const int count = int(match.participants.size());
	if (count == 0)
	{
		return -1;
	}
	// A negative index counts as 0, so with several participants the search starts at 1.
	const int current = match.currentIndex < 0 ? 0 : match.currentIndex;
	int candidate = current;
	for (int k = 1; k <= count; ++k)
	{
		candidate = (current + k) % count;
		if (match.participants[candidate].outcome != Kit::Games::outcomeQuit)
		{
			break;
		}
	}
	return candidate;
}

// Codes 1 to 4 get fixed texts; other codes pass on the service's own description and are told
// apart by the status. The status is a string literal, so the pointer stays valid after the
// return.
PackageError PackageErrorFor(const Kit::Games::Error& error)
{
	switch (error.code)
	{
	case 1:
		return {"unknown error", "error"};
	case 2:
		return {"unable to access gamecenter", "error"};
	case 3:
		return {"feature not available", "error"};
	case 4:
		return {"internet not available", "error"};
	default:
		return {error.localizedDescription, "other error"};
	}
}

// Places the badge in screen units, then scales each axis by itself. "bottomTrailing" on a 1000 x
// 500 screen with 500 x 250 content gives x = 1000 - 8 - 48 = 944, scaled to 472, y = 444, scaled
// to 222, and a side of 24. Words without "Trailing" go to the left edge, those not starting with
// "bottom" to the top.
Frame AccessPointFrame(const std::string& location, double screenWidth, double screenHeight, double contentWidth, double contentHeight)
{
	// The badge's side and its distance from the screen's edges, in screen units.
	constexpr double kSide = 48;
	constexpr double kInset = 8;
	// A screen without size gives scale 0, hence a frame of zeros, instead of a division by zero.
	const double sx = screenWidth > 0 ? contentWidth / screenWidth : 0;
	const double sy = screenHeight > 0 ? contentHeight / screenHeight : 0;
	const double x = location.find("Trailing") != std::string::npos ? screenWidth - kInset - kSide : kInset;
	const double y = location.rfind("bottom", 0) == 0 ? screenHeight - kInset - kSide : kInset;
	return {x * sx, y * sy, kSide * sx, kSide * sy};
}

// Works byte by byte, so the length stays the same and a two-byte UTF-8 letter becomes "__";
// "G:1/2" gives "G:1_2".
std::string SafeFileName(const std::string& identifier)
{
	std::string name;
	for (unsigned char c : identifier)
	{
		const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == ':';
		name += kept ? char(c) : '_';
	}
	return name;
}

std::string PathForFile(lua_State* L, const char* name, const char* directory)
{
	std::string path;
	lua_getglobal(L, "system");
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		return path;
	}
	lua_getfield(L, -1, "pathForFile");
	if (name != nullptr)
	{
		lua_pushstring(L, name);
	}
	else
	{
		lua_pushnil(L);
	}
	// The system table now lies below the function and the name, hence -3.
	lua_getfield(L, -3, directory);
	if (lua_pcall(L, 2, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING)
	{
		path = lua_tostring(L, -1);
	}
	// Whether the call succeeded or failed, one result or error message lies above the system
	// table, so two values go on either path.
	lua_pop(L, 2);
	return path;
}

} // namespace gamecenterValues
} // namespace Orvane
