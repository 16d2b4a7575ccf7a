/*
 * Supplies the parts of property tables that need no particular object: a do-nothing owner for
 * constants, a JSON listing and an ancestry test. The listing has the table push each key's value
 * on the Lua stack, turns it into text in one fixed buffer, appends that to the caller's string
 * and pops what was pushed.
 */
#include "Lua/Vyr_LuaProxyVTable.h"

#include "Lua/Vyr_Lua.h"

#include "Core/Vyr_Log.h"
#include "Core/Vyr_String.h"

#include "orvane/OrvaneLua.h"

#include "lua.h"

#include <cstdlib>
#include <cstring>

namespace Vyr
{

namespace
{

class DummyOwner : public LuaProxyOwner
{
public:
	void InitProxy(lua_State*) override {}
	LuaProxy* GetProxy() const override { return nullptr; }
	void ReleaseProxy() override {}
};

constexpr size_t kMemberBufferSize = 10240;

// The API reference's check reads "_properties" of each object kind with this set, so that
// every key a property table registers is logged, methods and "#" keys too.
bool ListsPropertyNames()
{
	// Read once, so a later change of the environment has no effect.
	static const bool sLists = std::getenv("ORVANE_LIST_PROPERTY_NAMES") != nullptr;
	return sLists;
}

} // namespace

LuaProxyOwner& LuaProxyOwner::Dummy()
{
	static DummyOwner sOwner;
	return sOwner;
}

int LuaProxyVTable::DumpProperties(const LuaProxyVTable& table, lua_State* L, const LuaProxyOwner& owner,
	const char* const keys[], int count, String& out)
{
	static char sMember[kMemberBufferSize];
	for (int i = 0; i < count; ++i)
	{
		const char* key = keys[i];
		if (ListsPropertyNames())
		{
			Vyr_Log("property name: %.*s", int(std::strcspn(key, "#")), key);
		}
		if (std::strchr(key, '#'))
		{
			continue;
		}
		int n = table.ValueForKey(L, owner, key);
		if (n <= 0)
		{
			continue;
		}
		// If the buffer is still empty after the call, neither the member nor a comma is added.
		sMember[0] = '\0';
		Lua::PropertyToJSON(L, -1, key, sMember, sizeof(sMember), 0);
		if (sMember[0])
		{
			if (!out.IsEmpty())
			{
				out.Append(", ");
			}
			out.Append(sMember);
		}
		lua_pop(L, n);
	}
	return 1;
}

bool LuaProxyVTable::Extends(const LuaProxyVTable& table, const LuaProxyVTable& root)
{
	// The test for root comes before the end-of-chain test, since root may be its own parent.
	for (const LuaProxyVTable* t = &table;; t = &t->Parent())
	{
		if (t == &root)
		{
			return true;
		}
		if (&t->Parent() == t)
		{
			return false;
		}
	}
}

} // namespace Vyr
