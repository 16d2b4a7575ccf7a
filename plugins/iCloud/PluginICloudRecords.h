// The record object ("CloudKitRecord") and the conversions of record field values between Lua and
// the cloud layer's typed values.
#pragma once

#include "orvane/OrvaneLua.h"

#include "TypedRecord.h"

#include <optional>

namespace PluginICloudRecords
{

// The Lua object of a record: a table with the boxed holder at index 0 and the five methods.
struct PluginCKRecord
{
	Cloud::TypedRecord record;

	static const char kClassName[];
	static int save(lua_State* L, PluginCKRecord& self);
	static int get(lua_State* L, PluginCKRecord& self);
	static int set(lua_State* L, PluginCKRecord& self);
	static int table(lua_State* L, PluginCKRecord& self);
	static int metadata(lua_State* L, PluginCKRecord& self);
};

void RegisterRecordClass(lua_State* L);
void PushRecord(lua_State* L, const Cloud::TypedRecord& record);

// The record value of the Lua value at index; absent for what converts to nothing.
std::optional<Cloud::TypedValue> GetRecordValue(lua_State* L, int index, bool arraysAllowed);
// Pushes the value's table; 0 when nothing was pushed.
int PushRecordValue(lua_State* L, const Cloud::TypedValue& value);

} // namespace PluginICloudRecords
