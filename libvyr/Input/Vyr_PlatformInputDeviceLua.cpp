// The Lua side of input devices: the "InputDevice" userdata with its read-only
// properties and two methods, and the table that describes an axis.

#include "Input/Vyr_PlatformInputDevice.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

constexpr const char* kMetatableName = "InputDevice";
// Equals Lua's LUA_NOREF, a value luaL_ref does not hand out. It has to match the constant the
// device constructor stores.
constexpr int kNoReference = -2;

} // namespace

// The userdata is a box holding one device pointer, and the device remembers the box by a registry
// reference. The functions here read the device back out of that box.
class PlatformInputDeviceLua
{
public:
	// Keys are strings only: a number is not taken for its text.
	static const char* CheckKey(lua_State* L)
	{
		if (lua_type(L, 2) != LUA_TSTRING)
		{
			// luaL_typerror does not return, so the conversion below sees a real string.
			luaL_typerror(L, 2, "string");
		}
		return lua_tostring(L, 2);
	}

	static PlatformInputDevice* Check(lua_State* L, int index)
	{
		return *static_cast<PlatformInputDevice**>(luaL_checkudata(L, index, kMetatableName));
	}

	static int Index(lua_State* L)
	{
		PlatformInputDevice* device = Check(L, 1);
		const char* key = CheckKey(L);
		// Returning no values from __index makes the property read as nil.
		if (!device || key[0] == '\0')
		{
			return 0;
		}
		return device->PushValueForKey(L, key);
	}

	static int NewIndex(lua_State* L)
	{
		PlatformInputDevice* device = Check(L, 1);
		const char* key = CheckKey(L);
		if (device)
		{
			// 3 is the stack slot of the assigned value, after the userdata and the key. The
			// answer is ignored, so a refused assignment raises no error.
			device->SetValueForKey(L, key, 3);
		}
		return 0;
	}

	static int Collect(lua_State* L)
	{
		PlatformInputDevice** box = static_cast<PlatformInputDevice**>(luaL_checkudata(L, 1, kMetatableName));
		if (*box)
		{
			(*box)->fLuaReference = kNoReference;
		}
		return 0;
	}

	static int Vibrate(lua_State* L)
	{
		if (PlatformInputDevice* device = Check(L, 1))
		{
			device->Vibrate();
		}
		return 0;
	}

	static int GetAxes(lua_State* L)
	{
		PlatformInputDevice* device = Check(L, 1);
		ReadOnlyInputAxisCollection axes = device->GetAxes();
		lua_createtable(L, axes.GetCount(), 0);
		for (int i = 0; i < axes.GetCount(); ++i)
		{
			axes.GetByIndex(i)->PushTo(L);
			// Pops the table PushTo left on top, and shifts from 0-based to Lua's 1-based
			// positions.
			lua_rawseti(L, -2, i + 1);
		}
		return 1;
	}

	static void Push(lua_State* L, const PlatformInputDevice& device)
	{
		if (device.fLuaReference != kNoReference)
		{
			lua_rawgeti(L, LUA_REGISTRYINDEX, device.fLuaReference);
			// If the slot no longer holds a userdata, it is popped and a new object is made below.
			if (lua_isuserdata(L, -1))
			{
				return;
			}
			lua_pop(L, 1);
		}
		// The metatable is pushed whether it is new or already there; the answer is non-zero only
		// when it was created, so the methods are registered once per state.
		if (luaL_newmetatable(L, kMetatableName))
		{
			static const luaL_Reg kMethods[] = {
				{"__index", Index},
				{"__newindex", NewIndex},
				{"__gc", Collect},
				{nullptr, nullptr},
			};
			// With a null library name, luaL_register fills the table on top of the stack, here
			// the metatable.
			luaL_register(L, nullptr, kMethods);
		}
		auto** box = static_cast<PlatformInputDevice**>(lua_newuserdata(L, sizeof(PlatformInputDevice*)));
		*box = const_cast<PlatformInputDevice*>(&device);
		// Puts the userdata below the metatable, so that lua_setmetatable pops the metatable and
		// leaves the userdata on top.
		lua_insert(L, -2);
		lua_setmetatable(L, -2);
		// luaL_ref pops what it stores, so a copy is given to it and the userdata itself stays as
		// the pushed result.
		lua_pushvalue(L, -1);
		device.fLuaReference = luaL_ref(L, LUA_REGISTRYINDEX);
	}
};

void PlatformInputDevice::PushTo(lua_State* L) const
{
	if (L)
	{
		PlatformInputDeviceLua::Push(L, *this);
	}
}

int PlatformInputDevice::PushValueForKey(lua_State* L, const char* key) const
{
	// Pushes one value whatever the input, so a property without text reads as nil.
	auto pushString = [L](const char* value)
	{
		if (value)
		{
			lua_pushstring(L, value);
		}
		else
		{
			lua_pushnil(L);
		}
		return 1;
	};
	if (std::strcmp(key, "descriptor") == 0)
	{
		return pushString(fDescriptor.GetName());
	}
	if (std::strcmp(key, "type") == 0)
	{
		return pushString(fDescriptor.GetType().GetInvariantName());
	}
	if (std::strcmp(key, "productName") == 0)
	{
		return pushString(GetProductName());
	}
	if (std::strcmp(key, "displayName") == 0)
	{
		return pushString(GetDisplayName());
	}
	if (std::strcmp(key, "permanentId") == 0)
	{
		return pushString(GetPermanentStringId());
	}
	if (std::strcmp(key, "driver") == 0)
	{
		return pushString(GetDriverName());
	}
	if (std::strcmp(key, "playerNumber") == 0)
	{
		int number = GetPlayerNumber();
		if (number < 1)
		{
			// No value pushed, so a device without a player number reads as nil instead of 0.
			return 0;
		}
		lua_pushinteger(L, number);
		return 1;
	}
	if (std::strcmp(key, "canVibrate") == 0)
	{
		lua_pushboolean(L, CanVibrate());
		return 1;
	}
	if (std::strcmp(key, "vibrate") == 0)
	{
		// A call such as device:vibrate() first reads the key here, then calls the returned
		// function with the device as argument 1.
		lua_pushcfunction(L, PlatformInputDeviceLua::Vibrate);
		return 1;
	}
	if (std::strcmp(key, "getAxes") == 0)
	{
		lua_pushcfunction(L, PlatformInputDeviceLua::GetAxes);
		return 1;
	}
	if (std::strcmp(key, "connectionState") == 0)
	{
		return pushString(GetConnectionState().GetName());
	}
	if (std::strcmp(key, "isConnected") == 0)
	{
		lua_pushboolean(L, GetConnectionState().IsConnected());
		return 1;
	}
	return 0;
}

void PlatformInputAxis::PushTo(lua_State* L) const
{
	// Sized for the six fields set below.
	lua_createtable(L, 0, 6);
	const char* name = fDescriptor.GetName();
	// Pushing null would give nil, and setting a field to nil stores nothing; the empty string
	// keeps the field present.
	lua_pushstring(L, name ? name : "");
	lua_setfield(L, -2, "descriptor");
	lua_pushinteger(L, fDescriptor.GetNumber());
	lua_setfield(L, -2, "number");
	lua_pushstring(L, fType.GetInvariantName());
	lua_setfield(L, -2, "type");
	lua_pushnumber(L, fMinimum);
	lua_setfield(L, -2, "minValue");
	lua_pushnumber(L, fMaximum);
	lua_setfield(L, -2, "maxValue");
	lua_pushnumber(L, fAccuracy);
	lua_setfield(L, -2, "accuracy");
}

} // namespace Vyr
