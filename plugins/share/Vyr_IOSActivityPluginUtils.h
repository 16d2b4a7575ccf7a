// Orvane::IOSActivityPluginUtils: the share provider's conversions (items, activity names,
// arrow directions) and its "popup" event.
#pragma once

#include "ShareSheet.h"

#include "orvane/OrvaneLua.h"

#include <string>
#include <vector>

namespace Orvane
{

class IOSActivityPluginUtils
{
public:
	// The script's activity name as the sheet's activity type; unknown names pass unchanged.
	static std::string ToActivityType(const std::string& name);
	// The script's name of an activity type, or empty when the table has none.
	static std::string ToActivityName(const std::string& type);

	// The items of the table at index (skipped with a warning naming the context and index).
	static std::vector<Kit::ShareItem> ToItemArray(lua_State* L, int index, const char* context);
	static std::vector<std::string> ToUIActivityTypeArray(lua_State* L, int index, const char* context);
	// The arrow bits of a number, a direction word or an array of words (15 for anything else).
	static unsigned ToArrowDirections(lua_State* L, int index);

	// Pushes {name "popup", type "activity", activity, action "sent" or "cancelled"}.
	static void PushEvent(lua_State* L, const std::string& activityName, bool completed);
};

} // namespace Orvane
