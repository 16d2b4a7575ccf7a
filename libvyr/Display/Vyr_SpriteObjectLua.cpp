// The sprite's Lua side: its property table and methods, with the range warnings.
#include "Display/Vyr_SpriteObjectLua.h"

#include "Display/Vyr_DisplayObjectLua.h"
#include "Display/Vyr_ShapeObjectLua.h"
#include "Display/Vyr_SpriteObject.h"

#include "Core/Vyr_PerfectHash.h"
#include "Lua/Vyr_Lua.h"

#include "orvane/OrvaneLua.h"

#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// The order must match ReadKey, because the hash answers a position in this list and ValueForKey
// switches on it.
const char* const kReadKeys[] = {"timeScale", "frame", "numFrames", "isPlaying", "sequence", "play", "pause",
	"setSequence", "setFrame", "useFrameForAnchors"};
constexpr int kReadKeyCount = 10;
// SetValueForKey uses these positions as bare case numbers, so reordering the list means
// renumbering its cases.
const char* const kWriteKeys[] = {"timeScale", "frame", "numFrames", "isPlaying", "sequence"};
constexpr int kWriteKeyCount = 5;
constexpr float kMinimumTimeScale = 0.05f;

enum ReadKey
{
	kTimeScale,
	kFrame,
	kNumFrames,
	kIsPlaying,
	kSequence,
	kPlay,
	kPause,
	kSetSequence,
	kSetFrame,
	kUseFrameForAnchors,
};

const PerfectHash& ReadHash()
{
	static const PerfectHash sHash(nullptr, kReadKeys, kReadKeyCount, 25, 7);
	return sHash;
}

const PerfectHash& WriteHash()
{
	static const PerfectHash sHash(nullptr, kWriteKeys, kWriteKeyCount, 1, 1);
	return sHash;
}

// Answers the sprite at argument 1, or null for anything else. The address of the one shared table
// serves as the type tag that makes the downcast valid.
SpriteObject* ToSprite(lua_State* L)
{
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	if (!object || &object->GetProxyVTable() != &LuaSpriteObjectProxyVTable::Constant())
	{
		return nullptr;
	}
	return static_cast<SpriteObject*>(object);
}

// A 1-based frame index within 1 .. numFrames, with the method's warnings.
int ValidIndex(lua_State* L, const char* method, lua_Integer index, int numFrames)
{
	if (index < 1)
	{
		OrvaneLuaWarning(L, "sprite:%s() given invalid index (%d). Using index of 1 instead", method, int(index));
		return 1;
	}
	if (index > numFrames)
	{
		OrvaneLuaWarning(L, "sprite:%s() given invalid index (%d). Using index of %d instead", method, int(index), numFrames);
		return numFrames;
	}
	// The range was checked on the full lua_Integer, so narrowing cannot change the value.
	return int(index);
}

} // namespace

// There must be just one instance, since ToSprite compares its address.
const LuaSpriteObjectProxyVTable& LuaSpriteObjectProxyVTable::Constant()
{
	static const LuaSpriteObjectProxyVTable sTable;
	return sTable;
}

const LuaProxyVTable& SpriteObject::GetProxyVTable() const
{
	return LuaSpriteObjectProxyVTable::Constant();
}

const LuaProxyVTable& LuaSpriteObjectProxyVTable::Parent() const
{
	return LuaShapeObjectProxyVTable::Constant();
}

int LuaSpriteObjectProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	// Nothing is checked here: the owner must already be a sprite.
	const auto& sprite = static_cast<const SpriteObject&>(static_cast<const DisplayObject&>(owner));
	// A null key skips the hash and falls through to the shape's table.
	switch (key ? ReadHash().Lookup(key) : -1)
	{
	case kTimeScale:
		lua_pushnumber(L, sprite.GetTimeScale());
		return 1;
	case kFrame:
		// Frames count from 0 inside and from 1 in Lua, so frame 0 reads as 1.
		lua_pushinteger(L, sprite.GetFrame() + 1);
		return 1;
	case kNumFrames:
		lua_pushinteger(L, sprite.GetNumFrames());
		return 1;
	case kIsPlaying:
		lua_pushboolean(L, sprite.IsPlaying());
		return 1;
	case kSequence:
		if (const char* name = sprite.GetSequenceName())
		{
			lua_pushstring(L, name);
		}
		else
		{
			lua_pushnil(L);
		}
		return 1;
	case kPlay:
		Lua::PushCachedFunction(L, Play);
		return 1;
	case kPause:
		Lua::PushCachedFunction(L, Pause);
		return 1;
	case kSetSequence:
		Lua::PushCachedFunction(L, SetSequence);
		return 1;
	case kSetFrame:
		Lua::PushCachedFunction(L, SetFrame);
		return 1;
	case kUseFrameForAnchors:
		Lua::PushCachedFunction(L, UseFrameForAnchors);
		return 1;
	default:
		break;
	}
	// Keys the sprite doesn't know go to the shape's table. For "_properties" the value pushed
	// there is then wrapped with the sprite's own key list, which is why the parent has to run
	// first.
	const int n = LuaShapeObjectProxyVTable::Constant().ValueForKey(L, owner, key);
	if (n > 0 && key && std::strcmp(key, "_properties") == 0)
	{
		LuaDisplayObjectProxyVTable::WrapProperties(*this, L, owner, kReadKeys, kReadKeyCount);
	}
	return n;
}

bool LuaSpriteObjectProxyVTable::SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const
{
	auto& sprite = static_cast<SpriteObject&>(static_cast<DisplayObject&>(owner));
	switch (key ? WriteHash().Lookup(key) : -1)
	{
	case 0:
	{
		// A value that is not a number reads as 0 and so ends up at the minimum too.
		float scale = float(lua_tonumber(L, valueIndex));
		// Also refuses NaN.
		if (!(scale >= kMinimumTimeScale))
		{
			OrvaneLuaWarning(L, "sprite.timeScale must be >= %g. Using %g", kMinimumTimeScale, kMinimumTimeScale);
			scale = kMinimumTimeScale;
		}
		sprite.SetTimeScale(scale);
		return true;
	}
	// The remaining write keys, frame to sequence, are read-only. Answering true drops the
	// assignment silently and keeps it from reaching the shape's table.
	case 1:
	case 2:
	case 3:
	case 4:
		return true;
	default:
		return LuaShapeObjectProxyVTable::Constant().SetValueForKey(L, owner, key, valueIndex);
	}
}

int LuaSpriteObjectProxyVTable::Play(lua_State* L)
{
	// A self that is not a sprite is ignored without a warning, as in the other methods here.
	if (SpriteObject* sprite = ToSprite(L))
	{
		sprite->Play();
	}
	return 0;
}

int LuaSpriteObjectProxyVTable::Pause(lua_State* L)
{
	if (SpriteObject* sprite = ToSprite(L))
	{
		sprite->Pause();
	}
	return 0;
}

int LuaSpriteObjectProxyVTable::SetSequence(lua_State* L)
{
	if (SpriteObject* sprite = ToSprite(L))
	{
		// lua_tostring converts a number in place, so it works on a copy and leaves the argument
		// as it was. The copy is popped only after SetSequence, because the stack keeps the string
		// behind name alive. Nil is passed on as a null name.
		lua_pushvalue(L, 2);
		const char* name = lua_isnil(L, -1) ? nullptr : lua_tostring(L, -1);
		sprite->SetSequence(name);
		lua_pop(L, 1);
	}
	return 0;
}

int LuaSpriteObjectProxyVTable::SetFrame(lua_State* L)
{
	if (SpriteObject* sprite = ToSprite(L))
	{
		// With 5 frames, setFrame(3) selects internal frame 2 and setFrame(9) warns and selects 4.
		// A missing or non-numeric argument reads as 0, which warns and selects the first frame.
		const int index = ValidIndex(L, "setFrame", lua_tointeger(L, 2), sprite->GetNumFrames());
		sprite->SetFrame(index - 1);
	}
	return 0;
}

int LuaSpriteObjectProxyVTable::UseFrameForAnchors(lua_State* L)
{
	if (SpriteObject* sprite = ToSprite(L))
	{
		// GetFrame already counts from 0, so only an index given by the script is validated and
		// reduced by one.
		const int frame = lua_isnoneornil(L, 2)
			? sprite->GetFrame()
			: ValidIndex(L, "useFrameForAnchors", lua_tointeger(L, 2), sprite->GetNumFrames()) - 1;
		sprite->UseFrameForAnchors(frame);
	}
	return 0;
}

} // namespace Vyr
