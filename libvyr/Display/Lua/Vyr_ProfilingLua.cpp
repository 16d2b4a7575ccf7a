// The profiles' Lua side: the previous frame's timings and the process-wide sums as
// flat arrays in a script's table.
#include "Display/Scene/Vyr_Profiling.h"

#include "Core/Vyr_Time.h"

#include "lua.h"

namespace Vyr
{

// Fills the table in place with label/time pairs and returns the number of slots written. The
// count matters because a label can be nil, which makes the table's own length unreliable, and
// because slots past it keep whatever an earlier call left there. A name entry followed by a table
// listener gives six slots: name, 0, "@tableListeners", false, pointer, microseconds.
int Profiling::PushTimings(const Profile& profile, lua_State* L)
{
	if (!lua_istable(L, 1))
	{
		lua_pushinteger(L, 0);
		return 1;
	}
	const Array<ProfilingEntry>& entries = profile.GetPreviousEntries();
	// Times are reported relative to the first entry; if that one has no time, every time slot
	// becomes false.
	uint64_t first = entries.Length() > 0 ? entries[0].time : ProfilingEntry::kNoTime;
	int c = 1;
	int groupKind = -1;
	for (const ProfilingEntry& entry : entries)
	{
		bool listener = (entry.kind == ProfilingEntry::kTableListener ||
							entry.kind == ProfilingEntry::kFunctionListener) &&
			entry.subject;
		if (listener)
		{
			// The heading is written only when the listener kind changes. Name entries leave
			// groupKind alone, so listeners of the same kind on both sides of a name share one
			// heading.
			if (entry.kind != groupKind)
			{
				lua_pushstring(L, entry.kind == ProfilingEntry::kTableListener ? "@tableListeners" : "@functionListeners");
				lua_rawseti(L, 1, c);
				lua_pushboolean(L, 0);
				lua_rawseti(L, 1, c + 1);
				c += 2;
				groupKind = entry.kind;
			}
			lua_pushlightuserdata(L, const_cast<void*>(entry.subject));
		}
		else if (entry.kind == ProfilingEntry::kName && entry.subject)
		{
			lua_pushstring(L, static_cast<const char*>(entry.subject));
		}
		else
		{
			lua_pushnil(L);
		}
		lua_rawseti(L, 1, c);
		if (entry.time == ProfilingEntry::kNoTime || first == ProfilingEntry::kNoTime)
		{
			lua_pushboolean(L, 0);
		}
		else
		{
			lua_pushinteger(L, lua_Integer(Vyr_AbsoluteToMicroseconds(entry.time - first)));
		}
		lua_rawseti(L, 1, c + 1);
		c += 2;
	}
	lua_pushinteger(L, c - 1);
	return 1;
}

int Profiling::PushSums(lua_State* L)
{
	if (!lua_istable(L, 1))
	{
		lua_pushinteger(L, 0);
		return 1;
	}
	int c = 1;
	for (const ProfilingSum* sum = FirstSum(); sum; sum = sum->fNext)
	{
		// Sums without a count take no slots, so the triples of name, total and count stay
		// contiguous: counts of 3, 0 and 5 yield six slots, not nine.
		if (sum->fCount == 0)
		{
			continue;
		}
		if (sum->fNameIsNotString || !sum->fName)
		{
			lua_pushnil(L);
		}
		else
		{
			lua_pushstring(L, sum->fName);
		}
		lua_rawseti(L, 1, c);
		lua_pushinteger(L, lua_Integer(Vyr_AbsoluteToMicroseconds(sum->fTotal)));
		lua_rawseti(L, 1, c + 1);
		lua_pushinteger(L, lua_Integer(sum->fCount));
		lua_rawseti(L, 1, c + 2);
		c += 3;
	}
	lua_pushinteger(L, c - 1);
	return 1;
}

} // namespace Vyr
