// Remote payloads come in two forms: the platform's ("aps" with "alert", "badge", "sound") and
// the messaging service's ("notification" with "title" and "body", data keys beside it). Both
// become the same event fields; custom data are the payload's own keys.
#include "Vyr_NotificationEvent.h"

#include "Vyr_NotificationValues.h"

#include "NotificationText.h"
#include "QDBoundedJSON.h"

#include "orvane/OrvaneLibrary.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>

namespace Orvane
{

namespace
{

// An empty text leaves the field out, so scripts see nil and not "".
void SetString(lua_State* L, const char* field, const std::string& value)
{
	if (!value.empty())
	{
		lua_pushstring(L, value.c_str());
		lua_setfield(L, -2, field);
	}
}

// A payload entry: a string as itself, an object as a table; anything else leaves the field out.
void SetPayloadField(lua_State* L, const char* field, const nlohmann::json& source, const char* key)
{
	const auto found = source.find(key);
	// PushJSON comes last in the test: when it answers false nothing was pushed, and setting the
	// field would take the wrong stack value.
	if (found != source.end() && (found->is_string() || found->is_object()) && PushJSON(L, *found))
	{
		lua_setfield(L, -2, field);
	}
}

// A number made a whole number within [low, high]; NaN gives the fallback.
int Clamped(double value, int fallback, int low, int high)
{
	// NaN fails both comparisons below and would reach the conversion to int, which is undefined
	// for it.
	if (std::isnan(value))
	{
		return fallback;
	}
	// The range is tested before converting, as an out-of-range double has no defined int value.
	// Inside it the fraction is dropped: 3.9 gives 3 and -3.9 gives -3.
	return value < low ? low : value > high ? high
											: int(value);
}

void SetBadge(lua_State* L, const nlohmann::json& source)
{
	const auto found = source.find("badge");
	if (found != source.end() && found->is_number())
	{
		lua_pushinteger(L, Clamped(found->get<double>(), 0, INT_MIN, INT_MAX));
		lua_setfield(L, -2, "badge");
	}
}

bool StartsWith(const std::string& text, const char* prefix)
{
	// Searching backwards from position 0 can match only at the start, so the rest of the text is
	// not scanned.
	return text.rfind(prefix, 0) == 0;
}

const char kScheduleUsage[] = "notifications.scheduleNotification(time [,options])";

// A whole number within [low, high] from a number field (absent or not a number: the
// fallback); NaN and numbers outside the range are not converted as they stand but warned of.
int WholeField(lua_State* L, int table, const char* key, int fallback, int low, int high)
{
	lua_getfield(L, table, key);
	// The type itself is tested, not lua_isnumber, so a numeric string such as "5" counts as no
	// number and gives the fallback.
	const bool isNumber = lua_type(L, -1) == LUA_TNUMBER;
	const double value = isNumber ? lua_tonumber(L, -1) : 0;
	lua_pop(L, 1);
	if (!isNumber)
	{
		return fallback;
	}
	const int whole = Clamped(value, fallback, low, high);
	if (std::isnan(value))
	{
		OrvaneLog("WARNING: %s, %s is NaN; %d is used", kScheduleUsage, key, whole);
	}
	else if (value < low || value >= double(high) + 1)
	{
		OrvaneLog("WARNING: %s, %s (%g) is out of range; %d is used", kScheduleUsage, key, value, whole);
	}
	return whole;
}

// Text for the schedule and the desktop: bytes that are not UTF-8 are replaced, with a warning.
std::string CheckedText(std::string text, const char* what)
{
	if (Kit::replaceInvalidUTF8(text))
	{
		OrvaneLog("WARNING: %s, %s is not UTF-8 text; its bad bytes are shown as U+FFFD", kScheduleUsage, what);
	}
	return text;
}

// The field when it is a number, else the fallback.
double NumberField(lua_State* L, int table, const char* key, double fallback)
{
	lua_getfield(L, table, key);
	const double value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : fallback;
	lua_pop(L, 1);
	return value;
}

std::string StringField(lua_State* L, int table, const char* key)
{
	lua_getfield(L, table, key);
	// Numbers pass lua_isstring too, so a title of 5 becomes "5". The text is copied before the
	// pop, after which Lua may free it.
	std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
	lua_pop(L, 1);
	return CheckedText(std::move(value), key);
}

double Now()
{
	// Seconds since 1970 with their fraction, the same scale as timegm gives, so both kinds of
	// fire date compare directly.
	return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Date components in UTC; the year, month and day default to today's in the local time zone.
double FireDateFromTable(lua_State* L, int table)
{
	const time_t now = time(nullptr);
	struct tm local = {};
	localtime_r(&now, &local);
	const double month = NumberField(L, table, "month", 0);
	struct tm date = {};
	// Bounds the calendar arithmetic keeps exact; further days or seconds are carried over.
	constexpr int kComponentLimit = 100000000;
	date.tm_year = WholeField(L, table, "year", local.tm_year + 1900, 1, 9999) - 1900;
	// A month that is not a whole number from 1 to 12 falls back to the current one without a
	// warning; tm_mon counts from 0, so 3 is stored as 2.
	date.tm_mon = (month >= 1 && month <= 12 && month == std::floor(month)) ? int(month) - 1 : local.tm_mon;
	date.tm_mday = WholeField(L, table, "day", local.tm_mday, -kComponentLimit, kComponentLimit);
	date.tm_hour = WholeField(L, table, "hour", 0, -kComponentLimit, kComponentLimit);
	date.tm_min = WholeField(L, table, "min", 0, -kComponentLimit, kComponentLimit);
	date.tm_sec = WholeField(L, table, "sec", 0, -kComponentLimit, kComponentLimit);
	// timegm carries components that overflow: day 3 with hour 25 becomes day 4 at 01:00, and day
	// 0 the last day of the month before.
	return double(timegm(&date));
}

} // namespace

const char* NotificationEvent::StringForType(Type type)
{
	switch (type)
	{
	case kRemote:
		return "remote";
	case kRemoteRegistration:
		return "remoteRegistration";
	default:
		return "local";
	}
}

const char* NotificationEvent::StringForApplicationState(ApplicationState state)
{
	switch (state)
	{
	case kActive:
		return "active";
	case kInactive:
		return "inactive";
	default:
		return "background";
	}
}

// Leaves the new table on top of the stack; the overrides call this first and add their fields to
// that table.
void NotificationEvent::Push(lua_State* L) const
{
	OrvaneLuaNewEvent(L, Name());
	lua_pushstring(L, StringForType(fType));
	lua_setfield(L, -2, "type");
	lua_pushstring(L, StringForApplicationState(fApplicationState));
	lua_setfield(L, -2, "applicationState");
}

void NotificationEvent::Dispatch(lua_State* L) const
{
	OrvaneLuaPushRuntime(L);
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		return;
	}
	lua_getfield(L, -1, "dispatchEvent");
	// Moves the function below Runtime, which thus becomes the self argument, with the event
	// pushed next as the second one.
	lua_insert(L, -2);
	Push(L);
	OrvaneLuaDoCall(L, 2, 0);
}

// Only reads the arguments and returns the result. The index must be an absolute one, since the
// options are looked for at index + 1 and values are pushed meanwhile.
Kit::LocalNotification IPhoneLocalNotificationEvent::Create(lua_State* L, int index)
{
	Kit::LocalNotification notification;
	if (lua_type(L, index) == LUA_TNUMBER)
	{
		// A number is a delay in seconds from now, while a table names a calendar time.
		notification.fireDate = Now() + lua_tonumber(L, index);
	}
	else if (lua_istable(L, index))
	{
		notification.fireDate = FireDateFromTable(L, index);
	}
	else
	{
		luaL_typerror(L, index, "number or table");
	}
	const int options = index + 1;
	if (!lua_istable(L, options))
	{
		return notification;
	}
	lua_getfield(L, options, "alert");
	// An absolute index, because StringField pushes values and -1 would no longer mean the alert.
	const int alert = lua_gettop(L);
	if (lua_isstring(L, alert))
	{
		notification.body = CheckedText(lua_tostring(L, alert), "alert");
	}
	else if (lua_istable(L, alert))
	{
		notification.title = StringField(L, alert, "title");
		notification.body = StringField(L, alert, "body");
		notification.action = StringField(L, alert, "action");
		notification.launchImage = StringField(L, alert, "launchImage");
	}
	lua_pop(L, 1);
	notification.badge = WholeField(L, options, "badge", 0, INT_MIN, INT_MAX);
	lua_getfield(L, options, "sound");
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		notification.sound = CheckedText(lua_tostring(L, -1), "sound");
	}
	lua_pop(L, 1);
	lua_getfield(L, options, "custom");
	if (lua_istable(L, -1))
	{
		const nlohmann::json custom = TableToJSON(L, -1);
		if (custom.is_object())
		{
			// By default dump throws on bytes that are not UTF-8; the replace handler keeps a
			// script's bad string from ending in an exception. Push parses this text back into a
			// table.
			notification.userInfo = custom.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
		}
	}
	lua_pop(L, 1);
	return notification;
}

// The notification's body goes out as "alert". The badge is set even when it is 0, unlike the
// texts, which are left out when empty.
void IPhoneLocalNotificationEvent::Push(lua_State* L) const
{
	NotificationEvent::Push(L);
	SetString(L, "title", fNotification.title);
	SetString(L, "alert", fNotification.body);
	SetString(L, "action", fNotification.action);
	SetString(L, "launchImage", fNotification.launchImage);
	SetString(L, "sound", fNotification.sound);
	lua_pushinteger(L, fNotification.badge);
	lua_setfield(L, -2, "badge");
	if (!fNotification.userInfo.empty())
	{
		const nlohmann::json custom = QDBoundedJSON::parse(fNotification.userInfo);
		if (custom.is_object() && !custom.empty() && PushJSON(L, custom))
		{
			lua_setfield(L, -2, "custom");
		}
	}
}

void IPhoneRemoteNotificationEvent::Push(lua_State* L) const
{
	NotificationEvent::Push(L);
	const nlohmann::json payload = QDBoundedJSON::parse(fPayload);
	// Without a JSON object the event keeps just its common fields, and "iosPayload" is missing
	// too.
	if (!payload.is_object())
	{
		return;
	}
	bool secondForm = false;
	// Points into the payload, at its "notification" or "aps" object or at the whole, so the
	// payload must stay unchanged until the end.
	const nlohmann::json* source = &payload;
	const auto notification = payload.find("notification");
	if (notification != payload.end() && notification->is_object())
	{
		source = &*notification;
		secondForm = true;
	}
	else
	{
		const auto aps = payload.find("aps");
		if (aps != payload.end() && aps->is_object())
		{
			source = &*aps;
		}
		// A data message may lack the "notification" object; this key still marks it as the
		// messaging service's form, even if the fields are then read from "aps".
		secondForm = payload.contains("gcm.message_id");
	}
	const nlohmann::json& s = *source;
	nlohmann::json customSource = payload;
	if (!secondForm)
	{
		const auto alert = s.find("alert");
		if (alert != s.end() && alert->is_object())
		{
			SetPayloadField(L, "alert", *alert, "body");
			SetPayloadField(L, "action", *alert, "action-loc-key");
			SetPayloadField(L, "launchImage", *alert, "launch-image");
		}
		else
		{
			SetPayloadField(L, "alert", s, "alert");
		}
	}
	else
	{
		// Here an alert that is an object is passed on whole as a table, not taken apart as in the
		// first form.
		SetPayloadField(L, "alert", s, s.contains("body") ? "body" : "alert");
		SetPayloadField(L, "title", s, "title");
		SetPayloadField(L, "action", s, "action-loc-key");
		SetPayloadField(L, "launchImage", s, "launch-image");
		nlohmann::json data = nlohmann::json::object();
		for (const auto& [key, value] : payload.items())
		{
			// Leaves out the service's own keys: from {"from": "a", "gcm.message_id": "b",
			// "level": "3"} only level remains, so the event's custom is {level = "3"}. A payload
			// key named "custom" is data as well and ends up one level down, as custom.custom.
			if (key != "collapse_key" && key != "notification" && key != "from" && key != "aps" && !StartsWith(key, "google.") &&
				!StartsWith(key, "gcm."))
			{
				data[key] = value;
			}
		}
		if (!data.empty())
		{
			customSource = nlohmann::json{{"custom", std::move(data)}};
		}
	}
	SetBadge(L, s);
	SetPayloadField(L, "sound", s, "sound");
	const auto custom = customSource.find("custom");
	const nlohmann::json* customValue = custom != customSource.end() ? &*custom : nullptr;
	// The "custom" inside the source counts only when the outer one is absent. An outer null is
	// found, so it stops the fallback, and as PushJSON pushes nothing for it the field is left
	// out.
	if (customValue == nullptr)
	{
		const auto own = s.find("custom");
		customValue = own != s.end() ? &*own : nullptr;
	}
	if (customValue != nullptr && PushJSON(L, *customValue))
	{
		lua_setfield(L, -2, "custom");
	}
	// Written anew from the parsed value, so spacing and key order can differ from the text
	// received.
	lua_pushstring(L, payload.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
	lua_setfield(L, -2, "iosPayload");
}

void IPhoneRemoteNotificationRegistrationEvent::Push(lua_State* L) const
{
	NotificationEvent::Push(L);
	// The token wins if both are set; with neither, the event carries no outcome field.
	if (fToken != nullptr)
	{
		lua_pushstring(L, fToken->c_str());
		lua_setfield(L, -2, "token");
	}
	else if (fError != nullptr)
	{
		lua_pushstring(L, fError->c_str());
		lua_setfield(L, -2, "error");
	}
}

std::string IPhoneRemoteNotificationRegistrationEvent::TokenText(const std::vector<unsigned char>& token)
{
	static const char kDigits[] = "0123456789abcdef";
	std::string text;
	for (unsigned char byte : token)
	{
		// The high half comes first and leading zeros stay: the bytes 0xAF, 0x05 give "af05",
		// twice as many characters as bytes.
		text += kDigits[byte >> 4];
		text += kDigits[byte & 15];
	}
	return text;
}

} // namespace Orvane
