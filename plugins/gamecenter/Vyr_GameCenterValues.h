// The conversions of the "plugin.gamecenter" module: argument texts, Lua tables as JSON match
// data and message data, JSON back to Lua values, dates, outcome and status words, the turn's
// next participant and the error events of the service.
#pragma once

#include "GameTypes.h"
#include "GameViews.h"

#include "lua.h"

#include <optional>
#include <string>
#include <vector>

namespace Vyr
{

// The value as text: a number formatted with "%g", a string as it is; nothing for other values.
std::optional<std::string> ToNSStringArg(lua_State* L, int index);

} // namespace Vyr

namespace Orvane
{
namespace gamecenterValues
{

// The table at index as pretty-printed JSON of an object: string, number and boolean values and
// nested tables, keys as text; other entries are left out. Empty text when index holds no table.
std::string TableToJSON(lua_State* L, int index);
// The table's values (keys left out) that are text or numbers, as text.
std::vector<std::string> TableValues(lua_State* L, int index);
// Pushes the JSON value of the bytes (top-level scalars allowed); false, with nothing pushed,
// when the bytes are empty, are not JSON, or give null.
bool PushJSON(lua_State* L, const std::string& bytes);

// "HH:mm yyyy/MMM/d" in GMT, or in the local time zone.
std::string SummaryDate(Kit::Games::Date date, bool gmt);
// The short date and the full time of the user's locale and zone.
std::string LocalizedDate(Kit::Games::Date date);

const char* OutcomeWord(int outcome);
// The outcome a word names exactly; none for other words.
int OutcomeFromWord(const std::optional<std::string>& word);
const char* MatchStatusWord(int status);
const char* ChallengeStateWord(int state);
// "nearbyOnly", "automatchOnly", "inviteOnly"; the platform's default for any other word.
Kit::Games::MatchmakingMode MatchmakingModeFor(const std::optional<std::string>& word);

// The participant that gets the turn after the current one: the first after it, going round,
// that has not quit; the current one itself when all others have. -1 without participants.
int NextParticipant(const Kit::Games::TurnBasedMatch& match);

// The sign-in listener's event for an error the service reported: error, status.
struct PackageError
{
	std::string error;
	const char* status;
};
PackageError PackageErrorFor(const Kit::Games::Error& error);

// The access point's frame at its location word's corner of a screen of the given size, in
// content units: x, y, width, height.
struct Frame
{
	double x, y, width, height;
};
Frame AccessPointFrame(const std::string& location, double screenWidth, double screenHeight, double contentWidth, double contentHeight);

// The identifier as a file name that stays in its folder (".png" follows it): characters other
// than letters, digits, '.', '-', '_' and ':' become '_'.
std::string SafeFileName(const std::string& identifier);

// system.pathForFile(name, system.<directory>): the path of a name kept inside that folder
// (a name that climbs out of it gives ""); a nil name gives the folder itself.
std::string PathForFile(lua_State* L, const char* name, const char* directory);

} // namespace gamecenterValues
} // namespace Orvane
