// The emitter's Lua side: its 52 keys and the start, stop and pause methods.
#include "Display/Vyr_EmitterObjectLua.h"

#include "Display/Vyr_DisplayObjectLua.h"
#include "Display/Vyr_EmitterObject.h"
#include "Display/Vyr_GroupObject.h"

#include "Core/Vyr_PerfectHash.h"
#include "Lua/Vyr_Lua.h"

#include "orvane/OrvaneLua.h"

#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// The order is a contract: a key's position here is the index that the lookup yields. Position 0
// is "absolutePosition", positions 1 to 46 map to parameter numbers by subtracting kFirstParam,
// and 47 to 51 must match the constants below. Moving or inserting a name means changing those
// constants too.
const char* const kKeys[] = {"absolutePosition", "gravityx", "gravityy", "startColorRed", "startColorGreen",
	"startColorBlue", "startColorAlpha", "startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue",
	"startColorVarianceAlpha", "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha",
	"finishColorVarianceRed", "finishColorVarianceGreen", "finishColorVarianceBlue", "finishColorVarianceAlpha",
	"startParticleSize", "startParticleSizeVariance", "finishParticleSize", "finishParticleSizeVariance", "maxRadius",
	"maxRadiusVariance", "minRadius", "minRadiusVariance", "rotatePerSecond", "rotatePerSecondVariance",
	"rotationStart", "rotationStartVariance", "rotationEnd", "rotationEndVariance", "speed", "speedVariance",
	"emissionRateInParticlesPerSeconds", "radialAcceleration", "radialAccelVariance", "tangentialAcceleration",
	"tangentialAccelVariance", "sourcePositionVariancex", "sourcePositionVariancey", "angle", "angleVariance",
	"particleLifespan", "particleLifespanVariance", "duration", "maxParticles", "start", "stop", "pause", "state"};
constexpr int kKeyCount = 52;
// Keys 1 to 46 are the parameters, in EmitterObject::Param order.
constexpr int kFirstParam = 1;
constexpr int kAbsolutePosition = 0;
constexpr int kMaxParticles = 47;
constexpr int kStart = 48;
constexpr int kStop = 49;
constexpr int kPause = 50;
constexpr int kState = 51;

const PerfectHash& Hash()
{
	// Built on the first lookup and shared by all emitters. A key that is not in the table sends
	// the callers on to the display object's keys.
	static const PerfectHash sHash(nullptr, kKeys, kKeyCount, 12, 14);
	return sHash;
}

// Yields the emitter in argument 1, or null when it is something else. The address of the proxy
// table serves as the type test, which is what makes the static_cast valid.
EmitterObject* ToEmitter(lua_State* L)
{
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	if (!object || &object->GetProxyVTable() != &LuaEmitterObjectProxyVTable::Constant())
	{
		return nullptr;
	}
	return static_cast<EmitterObject*>(object);
}

} // namespace

const LuaEmitterObjectProxyVTable& LuaEmitterObjectProxyVTable::Constant()
{
	// There must be one instance: ToEmitter compares addresses, so a second table would make real
	// emitters fail the test.
	static const LuaEmitterObjectProxyVTable sTable;
	return sTable;
}

const LuaProxyVTable& EmitterObject::GetProxyVTable() const
{
	return LuaEmitterObjectProxyVTable::Constant();
}

const LuaProxyVTable& LuaEmitterObjectProxyVTable::Parent() const
{
	return LuaDisplayObjectProxyVTable::Constant();
}

// Tries the numeric parameters first, then the named keys, and last the display object's own keys.
// The return value is the number of Lua values pushed.
int LuaEmitterObjectProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	const auto& emitter = static_cast<const EmitterObject&>(static_cast<const DisplayObject&>(owner));
	const int index = key ? Hash().Lookup(key) : -1;
	// For example "speed" is at position 33, so it reads parameter 32.
	if (index >= kFirstParam && index < kFirstParam + EmitterObject::kParamCount)
	{
		lua_pushnumber(L, emitter.GetParam(index - kFirstParam));
		return 1;
	}
	switch (index)
	{
	case kAbsolutePosition:
		// A group takes precedence and is returned as the object itself. Without one the answer is
		// a boolean, true just for kAllAbsolute.
		if (GroupObject* group = emitter.GetAbsoluteGroup())
		{
			LuaDisplayObjectProxyVTable::PushObject(L, *group);
		}
		else
		{
			lua_pushboolean(L, emitter.GetAbsolutePosition() == EmitterObject::kAllAbsolute);
		}
		return 1;
	case kMaxParticles:
		lua_pushinteger(L, emitter.GetMaxParticles());
		return 1;
	case kStart:
		Lua::PushCachedFunction(L, Start);
		return 1;
	case kStop:
		Lua::PushCachedFunction(L, Stop);
		return 1;
	case kPause:
		Lua::PushCachedFunction(L, Pause);
		return 1;
	case kState:
		lua_pushstring(L, EmitterObject::StringForState(emitter.GetState()));
		return 1;
	default:
		break;
	}
	const int n = LuaDisplayObjectProxyVTable::Value(*this, L, emitter, key);
	// The base answers "_properties" for the keys it knows; the wrap adds this table's names to
	// that result, so it must run after the base has pushed it.
	if (n > 0 && key && std::strcmp(key, "_properties") == 0)
	{
		LuaDisplayObjectProxyVTable::WrapProperties(*this, L, emitter, kKeys, kKeyCount);
	}
	return n;
}

// Returns true when the key has been dealt with, even if the value was refused; other keys get the
// base table's answer. Values that are not numbers arrive as 0, as lua_tonumber gives.
bool LuaEmitterObjectProxyVTable::SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const
{
	auto& emitter = static_cast<EmitterObject&>(static_cast<DisplayObject&>(owner));
	const int index = key ? Hash().Lookup(key) : -1;
	// Emission rate and lifespan have setters of their own. Both also fall inside the parameter
	// range below, so these tests must come first or the plain SetParam would take them.
	if (index == kFirstParam + EmitterObject::kEmissionRate)
	{
		emitter.SetEmissionRate((float)lua_tonumber(L, valueIndex));
		return true;
	}
	if (index == kFirstParam + EmitterObject::kLifespan)
	{
		emitter.SetParticleLifespan((float)lua_tonumber(L, valueIndex));
		return true;
	}
	if (index >= kFirstParam && index < kFirstParam + EmitterObject::kParamCount)
	{
		emitter.SetParam(index - kFirstParam, (float)lua_tonumber(L, valueIndex));
		return true;
	}
	switch (index)
	{
	case kAbsolutePosition:
	{
		// A value that is not a table skips the object conversion and is read as a boolean. A
		// table that is not a group also ends up there, and since a table counts as true in Lua it
		// selects kAllAbsolute.
		DisplayObject* object = lua_istable(L, valueIndex) ? LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, valueIndex) : nullptr;
		GroupObject* group = object ? object->AsGroupObject() : nullptr;
		if (group)
		{
			// The group can be refused, and the script then gets a warning instead of an error.
			// The key still counts as handled.
			if (!emitter.SetAbsoluteGroup(group))
			{
				OrvaneLuaWarning(L, "if '%s' of Emitter Object is set to group object, it has to be one of it's parents", key);
			}
		}
		else
		{
			emitter.SetAbsolutePosition(lua_toboolean(L, valueIndex) ? EmitterObject::kAllAbsolute : EmitterObject::kRelative);
		}
		return true;
	}
	// Writes to these keys are dropped without a warning. Returning true keeps them from reaching
	// the display object's table.
	case kMaxParticles:
	case kStart:
	case kStop:
	case kPause:
	case kState:
		// The capacity is fixed when the emitter is made: its arrays never grow.
		return true;
	default:
		return LuaDisplayObjectProxyVTable::Constant().SetValueForKey(L, owner, key, valueIndex);
	}
}

// As in Stop and Pause, an argument that is not an emitter is ignored quietly, and the script gets
// no result.
int LuaEmitterObjectProxyVTable::Start(lua_State* L)
{
	if (EmitterObject* emitter = ToEmitter(L))
	{
		emitter->Start();
	}
	return 0;
}

int LuaEmitterObjectProxyVTable::Stop(lua_State* L)
{
	if (EmitterObject* emitter = ToEmitter(L))
	{
		emitter->Stop();
	}
	return 0;
}

int LuaEmitterObjectProxyVTable::Pause(lua_State* L)
{
	if (EmitterObject* emitter = ToEmitter(L))
	{
		emitter->Pause();
	}
	return 0;
}

} // namespace Vyr
