// The emitter's Lua side: its 52 keys and the start, stop and pause methods.
#include "Display/Lua/Vyr_EmitterObjectLua.h"
#include "Core/Vyr_NumberConversion.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_EmitterObject.h"
#include "Display/Objects/Vyr_GroupObject.h"

#include "Core/Vyr_PerfectHash.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Platform/Vyr_MPlatform.h"
#include "Lua/Vyr_Lua.h"

#include "orvane/OrvaneLua.h"

#include "lua.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Vyr
{

namespace
{

// Connects an emitter to Lua: it reads and writes properties by key, runs the playback methods,
// and fills a new emitter from a parameter table. A key is hashed to its position in this array,
// and that position selects a numeric parameter, a special case or, when it matches nothing here,
// the root display object table. The order of the names is therefore part of the logic: the
// parameter names must stay in one block that matches EmitterObject::Param, and the index
// constants below must follow any move. Initialize reads its parameters by the same names and
// corrects bad values before it allocates the particles and builds the texture.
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
// The Lua keys of the numeric parameters, in Param order.
const char* const* const kParamKeys = kKeys + kFirstParam;
// This checks only that the parameter block fits in the array. A name out of step with Param still
// compiles and would read or write the wrong parameter.
static_assert(kFirstParam + EmitterObject::kParamCount <= kKeyCount, "every parameter has a key");
constexpr int kAbsolutePosition = 0;
constexpr int kMaxParticles = 47;
constexpr int kStart = 48;
constexpr int kStop = 49;
constexpr int kPause = 50;
constexpr int kState = 51;

// The table is built on the first call and shared by reads and writes.
const PerfectHash& Hash()
{
	static const PerfectHash sHash(nullptr, kKeys, kKeyCount, 12, 14);
	return sHash;
}

// Gives null instead of an error for a value that is not a table, a gone object or another kind of
// display object. The table check is what makes the downcast valid.
EmitterObject* ToEmitter(lua_State* L)
{
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1);
	// Extension emitters read their keys through a table of their own that extends this one.
	if (!object || !LuaProxyVTable::Extends(object->GetProxyVTable(), LuaEmitterObjectProxyVTable::Constant()))
	{
		return nullptr;
	}
	return static_cast<EmitterObject*>(object);
}

} // namespace

const LuaEmitterObjectProxyVTable& LuaEmitterObjectProxyVTable::Constant()
{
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

int LuaEmitterObjectProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	const auto& emitter = static_cast<const EmitterObject&>(static_cast<const DisplayObject&>(owner));
	const int index = key ? Hash().Lookup(key) : -1;
	// The range test covers the whole parameter block: "speed" is at index 33, so it reads
	// parameter 32.
	if (index >= kFirstParam && index < kFirstParam + EmitterObject::kParamCount)
	{
		lua_pushnumber(L, emitter.GetParam(index - kFirstParam));
		return 1;
	}
	switch (index)
	{
	// Reads back as the group when one is set, otherwise as a boolean.
	case kAbsolutePosition:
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
	// Passing *this makes a "_properties" dump resolve keys through the emitter's table. The
	// root's text has to be on the stack before WrapProperties replaces it, and as one string
	// takes the place of another, n stays right.
	const int n = LuaDisplayObjectProxyVTable::Value(*this, L, emitter, key);
	if (n > 0 && key && std::strcmp(key, "_properties") == 0)
	{
		LuaDisplayObjectProxyVTable::WrapProperties(*this, L, emitter, kKeys, kKeyCount);
	}
	return n;
}

bool LuaEmitterObjectProxyVTable::SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const
{
	auto& emitter = static_cast<EmitterObject&>(static_cast<DisplayObject&>(owner));
	const int index = key ? Hash().Lookup(key) : -1;
	// Emission rate and lifespan have setters of their own. Both lie inside the parameter range,
	// so they must be tested before the general case below, which would send them to SetParam.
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
		// A table that is not a group's falls through to the boolean branch, where any table
		// counts as true and gives kAllAbsolute.
		DisplayObject* object = lua_istable(L, valueIndex) ? LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, valueIndex) : nullptr;
		GroupObject* group = object ? object->AsGroupObject() : nullptr;
		if (group)
		{
			// A refused group only causes a warning; the write still counts as handled.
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
	// Returning true swallows writes to these read-only keys, so they never reach the root table.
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

int LuaEmitterObjectProxyVTable::Start(lua_State* L)
{
	// Called on a gone object or something other than an emitter, this does nothing, and so do
	// Stop and Pause.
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

// Expects the parameter table at 1 and optionally a directory constant at 2. Returns false after
// reporting an error; values that can be corrected only cause a warning.
bool EmitterObject::Initialize(lua_State* L, Display& display)
{
	if (!lua_istable(L, 1))
	{
		OrvaneLuaError(L, "emitter initialization: the parameters must be a table (got %s)", lua_typename(L, lua_type(L, 1)));
		return false;
	}
	// Leaves the stack as it found it. A missing or non-numeric field reads as 0, so the checks
	// below treat it like an explicit 0.
	auto number = [L](const char* key) -> lua_Number
	{
		lua_getfield(L, 1, key);
		const lua_Number v = lua_tonumber(L, -1);
		lua_pop(L, 1);
		return v;
	};
	for (int i = 0; i < kParamCount; ++i)
	{
		float v = (float)number(kParamKeys[i]);
		// Tested after the narrowing to float, because a number such as 1e39 is finite in Lua but
		// becomes infinite as a float.
		if (!std::isfinite(v))
		{
			OrvaneLuaWarning(L, "emitter parameter \"%s\" is not a finite number; using 0", kParamKeys[i]);
			v = 0.f;
		}
		fParams[i] = v;
	}
	// A missing value or 0 becomes -1, and 1 becomes 0. Whatever does not equal kRelative after
	// that is stored as kAllAbsolute, so a group can only be set later through the property.
	fAbsolutePosition = intptr_t(IntegerOr<int>(number("absolutePosition"), 0)) - 1;
	fAbsolutePosition = fAbsolutePosition == kRelative ? kRelative : kAllAbsolute;
	// Values no int holds are as unknown as any other the emitter does not take.
	fEmitterType = IntegerOr<int>(number("emitterType"), -1);
	fBlendSource = IntegerOr<int>(number("blendFuncSource"), -1);
	fBlendDestination = IntegerOr<int>(number("blendFuncDestination"), -1);

	const lua_Number maxParticles = number("maxParticles");
	// The negated test also catches NaN, along with fractions below 1. The upper limit is compared
	// while the value is still a lua_Number, so the cast to int below cannot overflow; it drops
	// the fraction, and 10.7 gives 10.
	if (!(maxParticles >= 1))
	{
		OrvaneLuaWarning(L, "Invalid Particle Designer file - \"maxParticles\" MUST be non-zero. We'll set this to 1 for now. Please adjust this value in Particle Designer and re-export the effect");
		fMaxParticles = 1;
	}
	else if (maxParticles > kMaxParticleLimit)
	{
		OrvaneLuaWarning(L, "emitter \"maxParticles\" %g is more than an emitter holds; using %d", maxParticles, kMaxParticleLimit);
		fMaxParticles = kMaxParticleLimit;
	}
	else
	{
		fMaxParticles = int(maxParticles);
	}
	if (!(fParams[kLifespan] > 0.f))
	{
		OrvaneLuaWarning(L, "Invalid Particle Designer file - \"particleLifespan\" MUST be non-zero. We'll set this to %g for now. Please adjust this value in Particle Designer and re-export the effect", kMinimumLifespan);
		fParams[kLifespan] = kMinimumLifespan;
	}
	// Positive values below the minimum are raised without a warning. The division for the
	// emission rate relies on a lifespan above zero.
	fParams[kLifespan] = std::max(fParams[kLifespan], kMinimumLifespan);
	// -1 is the one negative duration kept as it is, meaning no end; -5, for example, is turned
	// into -1.
	if (fParams[kDuration] < 0.f && fParams[kDuration] != -1.f)
	{
		OrvaneLuaWarning(L, "emitter \"duration\" %g is negative; the emitter runs until stopped", fParams[kDuration]);
		fParams[kDuration] = -1.f;
	}
	// Overwrites the rate read from the table, so the given one has no effect at creation. It has
	// to follow both corrections: 100 particles with a lifespan of 2 give a rate of 50.
	fParams[kEmissionRate] = float(fMaxParticles) / fParams[kLifespan];
	fAccumulator = 0.f;
	// The trailing parentheses value-initialise the particles. The length is the corrected
	// fMaxParticles, at least 1.
	fParticles = new Particle[size_t(fMaxParticles)]();

	lua_getfield(L, 1, "emitterMapping");
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		fMapping = ScalingForString(lua_tostring(L, -1), 1);
	}
	else
	{
		// False and a missing field both take the display's default; any other value that is not a
		// string gives 1.
		fMapping = lua_toboolean(L, -1) ? 1 : display.GetDefaults().GetEmitterScaling();
	}
	lua_pop(L, 1);

	lua_getfield(L, 1, "textureFileName");
	// Copied into a std::string because Lua may free its own string once the value is popped. A
	// number is not accepted as a name.
	const std::string textureName = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
	lua_pop(L, 1);
	if (textureName.empty())
	{
		// The particle array already exists at this point, so this exit calls Release before it
		// reports the error.
		Release();
		OrvaneLuaError(L, "emitter initialization: textureFileName hasn't been specified");
		return false;
	}
	int directory = MPlatform::kResourceDirectory;
	// Anything but a light userdata at 2 is ignored, and the texture is then looked up in the
	// resource directory.
	if (lua_type(L, 2) == LUA_TLIGHTUSERDATA)
	{
		directory = EnumForUserdata(Lua::DirectoryConstantsBase(), lua_touserdata(L, 2), MPlatform::kDirectoryKindCount,
			MPlatform::kResourceDirectory);
	}
	if (!Build(display, textureName, directory))
	{
		OrvaneLuaError(L, "emitter initialization: can't find texture name: %s", textureName.c_str());
		return false;
	}
	return true;
}

} // namespace Vyr
