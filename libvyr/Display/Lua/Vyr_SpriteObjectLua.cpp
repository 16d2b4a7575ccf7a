// The sprite's Lua side: the sequence reader, its property table and methods, with the
// range warnings.
#include "Display/Lua/Vyr_SpriteObjectLua.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Paint/Vyr_ImageSheet.h"
#include "Display/Lua/Vyr_ImageSheetLua.h"
#include "Display/Paint/Vyr_ImageSheetPaint.h"
#include "Display/Lua/Vyr_ShapeObjectLua.h"
#include "Display/Objects/Vyr_SpriteObject.h"

#include "Core/Vyr_PerfectHash.h"
#include "Lua/Vyr_Lua.h"

#include "orvane/OrvaneLua.h"

#include "lua.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace Vyr
{

namespace
{

// 32767, since a sequence keeps its start, its count and its frame list in 16-bit signed integers.
constexpr int32_t kMaxFrames = std::numeric_limits<int16_t>::max();

lua_Integer IntegerField(lua_State* L, int table, const char* key)
{
	// Only a real number counts: a missing field, or a string such as "5", gives 0. The stack is
	// left as it was found.
	lua_getfield(L, table, key);
	const lua_Integer v = lua_type(L, -1) == LUA_TNUMBER ? lua_tointeger(L, -1) : 0;
	lua_pop(L, 1);
	return v;
}


// The order must match ReadKey, which ValueForKey switches on.
const char* const kReadKeys[] = {"timeScale", "frame", "numFrames", "isPlaying", "sequence", "play", "pause",
	"setSequence", "setFrame", "useFrameForAnchors"};
constexpr int kReadKeyCount = 10;
// Writes have their own shorter list, whose positions are the bare case numbers in SetValueForKey.
// Method names are left out, so a write to "play" goes on to the Shape table.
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

SpriteObject* ToSprite(lua_State* L)
{
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	// Extension sprites read their keys through a table of their own that extends this one.
	if (!object || !LuaProxyVTable::Extends(object->GetProxyVTable(), LuaSpriteObjectProxyVTable::Constant()))
	{
		return nullptr;
	}
	return static_cast<SpriteObject*>(object);
}

// A 1-based frame index within 1 .. numFrames, with the method's warnings.
int ValidIndex(lua_State* L, const char* method, lua_Integer index, int numFrames)
{
	// With 8 frames, an index of 0 becomes 1 and 12 becomes 8, each with a warning. The result
	// still counts from 1, and callers subtract 1 themselves.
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
	return int(index);
}

} // namespace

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
	const auto& sprite = static_cast<const SpriteObject&>(static_cast<const DisplayObject&>(owner));
	switch (key ? ReadHash().Lookup(key) : -1)
	{
	case kTimeScale:
		lua_pushnumber(L, sprite.GetTimeScale());
		return 1;
	case kFrame:
		// The sprite counts frames from 0 and scripts from 1, so the first frame reads as 1.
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
	// The Shape table, and the DisplayObject table behind it, answer the remaining keys.
	// "_properties" gets the sprite's keys added once their result is there.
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
		// A value that is not a number reads as 0 and so ends up at the minimum with a warning, as
		// do 0.01 and negative values.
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
	// "frame", "numFrames", "isPlaying" and "sequence" cannot be assigned. True marks the write as
	// handled, so it is dropped without a warning and never reaches the Shape table.
	case 1:
	case 2:
	case 3:
	case 4:
		return true;
	default:
		return LuaShapeObjectProxyVTable::Constant().SetValueForKey(L, owner, key, valueIndex);
	}
}

// "timeScale" is refused here so that it passes through the minimum check in SetValueForKey. Other
// keys go to the Shape table's number path, which applies its own filter.
bool LuaSpriteObjectProxyVTable::SetNumberForKey(
	lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const
{
	// The sprite's own keys take the ordinary way.
	return WriteHash().Lookup(write.key, write.keyTag) < 0 && LuaShapeObjectProxyVTable::Constant().SetNumberForKey(L, owner, write);
}

// All ten read keys give false here, including numeric ones such as "frame", which needs the shift
// by one made in ValueForKey.
bool LuaSpriteObjectProxyVTable::GetNumberForKey(
	lua_State* L, const LuaProxyOwner& owner, const char* key, uint8_t* keyTag, double& value) const
{
	// The sprite's own keys take the ordinary way.
	return ReadHash().Lookup(key, keyTag) < 0 &&
		LuaShapeObjectProxyVTable::Constant().GetNumberForKey(L, owner, key, keyTag, value);
}

int LuaSpriteObjectProxyVTable::Play(lua_State* L)
{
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
		// For a number the string exists only in this copy, so the copy stays on the stack until
		// SetSequence has returned. A nil is passed on as a null name.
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
		const int index = ValidIndex(L, "setFrame", lua_tointeger(L, 2), sprite->GetNumFrames());
		sprite->SetFrame(index - 1);
	}
	return 0;
}

int LuaSpriteObjectProxyVTable::UseFrameForAnchors(lua_State* L)
{
	if (SpriteObject* sprite = ToSprite(L))
	{
		// The current frame already counts from 0, while a given index counts from 1 and is
		// checked and shifted. Calling without an argument therefore gives no range warning.
		const int frame = lua_isnoneornil(L, 2)
			? sprite->GetFrame()
			: ValidIndex(L, "useFrameForAnchors", lua_tointeger(L, 2), sprite->GetNumFrames()) - 1;
		sprite->UseFrameForAnchors(frame);
	}
	return 0;
}

// Builds a sequence from the Lua table at index; the caller owns the result. Null means the value
// was not a table, or had neither a start nor a usable frame list, or had an empty time table.
// Each field is popped before the next is read from the table, so a relative index stays correct.
SpriteSequence* SpriteSequence::New(lua_State* L, int index)
{
	if (!lua_istable(L, index))
	{
		return nullptr;
	}
	auto* s = new SpriteSequence();
	lua_getfield(L, index, "name");
	s->fName = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
	lua_pop(L, 1);
	const lua_Integer startFrame = IntegerField(L, index, "start");
	const lua_Integer loopCount = IntegerField(L, index, "loopCount");
	// The magnitude in unsigned arithmetic: the smallest integer has no negation.
	const uint64_t loops = loopCount < 0 ? 0 - uint64_t(loopCount) : uint64_t(loopCount);
	// The sign is dropped, so -3 is stored as 3, and larger magnitudes stop at the 32-bit maximum.
	s->fLoopCount = int32_t(std::min<uint64_t>(loops, std::numeric_limits<int32_t>::max()));
	lua_getfield(L, index, "loopDirection");
	s->fLoopDirection = lua_type(L, -1) == LUA_TSTRING && std::string(lua_tostring(L, -1)) == "bounce" ? 1 : 0;
	lua_pop(L, 1);

	// A missing or non-numeric 'start' was read as 0 and so selects the frame list. When both are
	// given, a 'start' of 1 or more wins and 'frames' is not looked at.
	if (startFrame < 1)
	{
		lua_getfield(L, index, "frames");
		const size_t length = lua_istable(L, -1) ? lua_objlen(L, -1) : 0;
		if (length == 0)
		{
			lua_pop(L, 1);
			// The warning uses the name held by the sequence, so the delete has to come after it.
			OrvaneLuaWarning(L, "display.newSprite() sequence '%s' needs a 'start' frame or a 'frames' array", s->fName.c_str());
			delete s;
			return nullptr;
		}
		if (length > size_t(kMaxFrames))
		{
			OrvaneLuaWarning(L, "display.newSprite() sequence '%s' lists %zu frames; using the first %d", s->fName.c_str(), length, kMaxFrames);
		}
		s->fCount = int16_t(std::min(length, size_t(kMaxFrames)));
		s->fFrames = new int16_t[size_t(s->fCount)];
		for (int i = 0; i < s->fCount; ++i)
		{
			lua_rawgeti(L, -1, i + 1);
			// The upper bound is one above kMaxFrames because 1 is subtracted next: 32768 becomes
			// 32767, the largest value the array can hold. An entry that is not a number stands
			// for frame 1.
			const lua_Integer frame = lua_type(L, -1) == LUA_TNUMBER ? std::clamp<lua_Integer>(lua_tointeger(L, -1), 1, kMaxFrames + 1) : 1;
			s->fFrames[i] = int16_t(frame - 1);
			lua_pop(L, 1);
		}
		lua_pop(L, 1);
		// A consecutive run stores a start of 0 or more, so -1 sets a listed sequence apart from
		// it.
		s->fStart = -1;
	}
	else
	{
		const lua_Integer count = std::max<lua_Integer>(1, IntegerField(L, index, "count"));
		if (count > kMaxFrames || startFrame > kMaxFrames)
		{
			OrvaneLuaWarning(L, "display.newSprite() sequence '%s' runs past frame %d; it is cut there", s->fName.c_str(), kMaxFrames);
		}
		// A start of 5 with a count of 8 stores 4 and 8. A start of 32767 with a count of 10
		// stores 32766 and 1: the start is capped so that at least one frame remains.
		s->fStart = int16_t(std::min<lua_Integer>(startFrame - 1, kMaxFrames - 1));
		s->fCount = int16_t(std::min<lua_Integer>(count, kMaxFrames - s->fStart));
	}

	lua_getfield(L, index, "time");
	if (lua_type(L, -1) == LUA_TNUMBER)
	{
		// An infinite or NaN time is replaced by 0, which keeps it out of the per-frame division
		// below.
		const float time = float(lua_tonumber(L, -1));
		s->fTime = std::isfinite(time) ? time : 0.f;
	}
	else if (lua_istable(L, -1))
	{
		const int length = int(std::min(lua_objlen(L, -1), size_t(kMaxFrames)));
		if (length == 0)
		{
			lua_pop(L, 1);
			OrvaneLuaWarning(L, "display.newSprite() sequence '%s' has an empty 'time' table", s->fName.c_str());
			delete s;
			return nullptr;
		}
		s->fFrameTimes = new float[size_t(s->fCount)];
		for (int i = 0; i < s->fCount; ++i)
		{
			// When the table is shorter than the sequence, its last entry repeats: times of 100
			// and 200 over four frames give 100, 200, 200, 200. Extra entries are ignored.
			lua_rawgeti(L, -1, std::min(i, length - 1) + 1);
			const lua_Integer ms = lua_type(L, -1) == LUA_TNUMBER ? lua_tointeger(L, -1) : 1;
			s->fFrameTimes[i] = float(std::clamp<lua_Integer>(ms, 1, std::numeric_limits<int32_t>::max()));
			lua_pop(L, 1);
		}
		// With times per frame there is no total, so the shared per-frame time below also comes
		// out as 0.
		s->fTime = 0.f;
	}
	lua_pop(L, 1);
	// A time of 1000 over 8 frames gives 125. A time of 5 over 10 frames gives 0.5, which the next
	// test raises to 1. Both branches above leave fCount at 1 or more, so the division is defined.
	s->fTimePerFrame = std::trunc(s->fTime) / float(s->fCount);
	if (s->fTime > 0.f && s->fTimePerFrame < 1.f)
	{
		// Less than a millisecond a frame would divide by zero: one frame a millisecond.
		s->fTimePerFrame = 1.f;
	}

	lua_getfield(L, index, "sheet");
	SharedPtr<ImageSheet> sheet = ImageSheetLua::ToImageSheet(L, -1);
	lua_pop(L, 1);
	// The sheet is optional: without one, or with one that has no frames, the sequence is still
	// returned and its sheet and paint are not assigned.
	if (sheet.IsValid() && sheet->GetFrameCount() > 0)
	{
		s->fSheet = sheet;
		s->fPaint = ImageSheetPaint::NewImageSheetPaint(sheet);
	}
	return s;
}

} // namespace Vyr
