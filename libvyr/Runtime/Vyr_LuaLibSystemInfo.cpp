// system.getInfo: the device's identity, the engine's version and the renderer's limits;
// keys it does not know go to the platform's system information.
#include "Display/Scene/Vyr_Display.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Lua/Vyr_LuaContext.h"
#include "Platform/Vyr_MPlatform.h"
#include "Platform/Vyr_MPlatformDevice.h"
#include "Renderer/Vyr_CommandBuffer.h"
#include "Renderer/Vyr_Renderer.h"
#include "Runtime/Vyr_LuaLibSystemFunctions.h"
#include "Runtime/Vyr_PlatformStore.h"
#include "Runtime/Vyr_Runtime.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

const char kBuild[] = "2026.1";
const char kCredits[] = "Built by the engine's contributors.";
const char kCopyright[] = "Copyright (c) 2026 the engine's contributors. All rights reserved.";

// A null pointer becomes nil, so a script can tell a missing value from an empty string, which is
// pushed as it is. Lua copies the text, so the caller's buffer need not outlive the call.
void PushStringOrNil(lua_State* L, const char* text)
{
	if (text == nullptr)
	{
		lua_pushnil(L);
	}
	else
	{
		lua_pushstring(L, text);
	}
}

// Null when the state has no runtime or the runtime has no display, so callers must test the
// result before use. HasDisplay is asked first because GetDisplay is used here without a null test
// of its own.
Renderer* GetRenderer(lua_State* L)
{
	Runtime* runtime = Runtime::FromLua(L);
	return runtime != nullptr && runtime->HasDisplay() ? runtime->GetDisplay().GetRenderer() : nullptr;
}

// Returns true once the key is recognised, with exactly one value pushed, which may be nil. On
// false the stack is untouched, so GetInfo can offer the same key to the next function.
// PushEngineInfo and PushRendererInfo keep the same contract, and a new key must keep it too.
bool PushDeviceInfo(lua_State* L, MPlatformDevice& device, const char* key)
{
	// The number is the code handed to GetUniqueIdentifier, not the row's position: the last row
	// is index 6 but carries 7. Rows may be reordered, but the codes must stay with their keys.
	static const struct
	{
		const char* key;
		int kind;
	} kIdentifiers[] = {
		{"deviceID", 0},
		{"hardwareId", 1},
		{"osId", 2},
		{"macId", 3},
		{"udid", 4},
		{"iosAdvertisingIdentifier", 5},
		{"iosIdentifierForVendor", 7},
	};
	for (const auto& identifier : kIdentifiers)
	{
		if (std::strcmp(key, identifier.key) == 0)
		{
			PushStringOrNil(L, device.GetUniqueIdentifier(identifier.kind));
			return true;
		}
	}
	if (std::strcmp(key, "name") == 0)
	{
		PushStringOrNil(L, device.GetName());
	}
	else if (std::strcmp(key, "manufacturer") == 0)
	{
		PushStringOrNil(L, device.GetManufacturer());
	}
	else if (std::strcmp(key, "model") == 0)
	{
		PushStringOrNil(L, device.GetModel());
	}
	else if (std::strcmp(key, "environment") == 0)
	{
		static const char* const kEnvironments[] = {"simulator", "device", "browser"};
		const int environment = device.GetEnvironment();
		// The range test guards the array read: 1 gives "device", while -1 or 3 gives nil.
		PushStringOrNil(L, environment >= 0 && environment < 3 ? kEnvironments[environment] : nullptr);
	}
	else if (std::strcmp(key, "platformName") == 0)
	{
		PushStringOrNil(L, device.GetPlatformName());
	}
	else if (std::strcmp(key, "platform") == 0)
	{
		PushStringOrNil(L, device.GetPlatform());
	}
	else if (std::strcmp(key, "platformVersion") == 0)
	{
		PushStringOrNil(L, device.GetPlatformVersion());
	}
	else if (std::strcmp(key, "architectureInfo") == 0)
	{
		PushStringOrNil(L, device.GetArchitectureInfo());
	}
	else
	{
		return false;
	}
	return true;
}

bool PushEngineInfo(lua_State* L, const char* key)
{
	// These texts need neither platform nor runtime, so they are answered in a bare Lua state as
	// well.
	static const struct
	{
		const char* key;
		const char* value;
	} kTexts[] = {
		{"graphicsPipelineVersion", "2.0"},
		{"graphicsBackend", "glBackend"},
		{"version", "3.0.0"},
		{"build", kBuild},
		{"credits", kCredits},
		{"copyright", kCopyright},
	};
	for (const auto& text : kTexts)
	{
		if (std::strcmp(key, text.key) == 0)
		{
			lua_pushstring(L, text.value);
			return true;
		}
	}
	if (std::strcmp(key, "supportsScreenCapture") == 0)
	{
		// A constant false that asks neither the platform nor the renderer.
		lua_pushboolean(L, 0);
		return true;
	}
	return false;
}

// Pushes one value of two possible types: false without instancing, otherwise a table with two
// fields. Scripts therefore have to test the result before indexing it.
void PushInstancingSupport(lua_State* L, const Renderer* renderer)
{
	// The empty initializer gives the fields defined values when there is no renderer to fill them
	// in.
	VertexAttributeSupport support = {};
	if (renderer != nullptr)
	{
		renderer->GetVertexAttributes(support);
	}
	if (!support.hasInstancing)
	{
		lua_pushboolean(L, 0);
		return;
	}
	lua_createtable(L, 0, 2);
	// Per-instance support takes precedence over divisors. With both flags set the text is
	// "multiInstance", with divisors alone "singleInstance", and with neither "none", although the
	// table is still returned.
	lua_pushstring(L, support.hasPerInstance ? "multiInstance" : (support.hasDivisors ? "singleInstance" : "none"));
	// lua_setfield pops the value it stores, which leaves the table on top again. That is why
	// index -2 is right for both fields.
	lua_setfield(L, -2, "vertexReplication");
	lua_pushboolean(L, support.suppressAttribute);
	lua_setfield(L, -2, "hasInstanceID");
}

// A missing display or renderer does not make a key unknown. It gets a fallback, such as 0 for
// "maxTextureSize" or nil for "GL_VENDOR", and true is still returned, so GetInfo does not go on
// to ask the platform.
bool PushRendererInfo(lua_State* L, const char* key)
{
	Runtime* runtime = Runtime::FromLua(L);
	const Renderer* renderer = GetRenderer(L);
	if (std::strcmp(key, "textureMemoryUsed") == 0)
	{
		const bool hasDisplay = runtime != nullptr && runtime->HasDisplay();
		lua_pushinteger(L, hasDisplay ? runtime->GetDisplay().GetTextureFactory().GetTextureMemoryUsed() : 0);
	}
	else if (std::strcmp(key, "maxTextureSize") == 0)
	{
		lua_pushinteger(L, runtime != nullptr && runtime->HasDisplay() ? runtime->GetDisplay().GetMaxTextureSize() : 0);
	}
	else if (std::strncmp(key, "GL_", 3) == 0 &&
		(std::strcmp(key, "GL_VENDOR") == 0 || std::strcmp(key, "GL_RENDERER") == 0 ||
			std::strcmp(key, "GL_VERSION") == 0 || std::strcmp(key, "GL_SHADING_LANGUAGE_VERSION") == 0 ||
			std::strcmp(key, "GL_EXTENSIONS") == 0))
	{
		// The key itself is passed on as the name of the GL string. Just the five names tested
		// above get here; another key starting with "GL_" ends in the final else and is left to
		// GetInfo's later steps.
		PushStringOrNil(L, renderer != nullptr ? renderer->GetGlString(key) : nullptr);
	}
	else if (std::strcmp(key, "gpuSupportsHighPrecisionFragmentShaders") == 0)
	{
		lua_pushboolean(L, renderer != nullptr && renderer->GetGpuSupportsHighPrecisionFragmentShaders());
	}
	else if (std::strcmp(key, "gpuSupportsScaledCaptures") == 0)
	{
		// Two answers are combined: the call's own result and the flag it writes. The script sees
		// true when both are true, and false when there is no renderer.
		bool canScale = false;
		const bool answered = renderer != nullptr && renderer->HasFramebufferBlit(&canScale);
		lua_pushboolean(L, answered && canScale);
	}
	else if (std::strcmp(key, "maxUniformVectorsCount") == 0)
	{
		lua_pushnumber(L, renderer != nullptr ? renderer->GetMaxUniformVectorsCount() : 0);
	}
	else if (std::strcmp(key, "maxVertexTextureUnits") == 0)
	{
		lua_pushnumber(L, renderer != nullptr && renderer->GetMaxVertexTextureUnits() > 2 ? 2 : 0);
	}
	else if (std::strcmp(key, "maxVertexAttributes") == 0)
	{
		VertexAttributeSupport support = {};
		if (renderer != nullptr)
		{
			renderer->GetVertexAttributes(support);
		}
		lua_pushnumber(L, support.maxCount);
	}
	else if (std::strcmp(key, "instancingSupport") == 0)
	{
		PushInstancingSupport(L, renderer);
	}
	else
	{
		return false;
	}
	return true;
}

// Tries the sources in a fixed order, and the first that knows the key wins: device, engine,
// renderer, target store, then the platform's system information. For "version" the device lookup
// returns false, PushEngineInfo pushes "3.0.0", and the renderer is not asked. A key added to an
// early source therefore hides the same key in a later one.
int GetInfo(lua_State* L)
{
	// The type is compared strictly, so a number is refused here, although lua_tostring would
	// convert it.
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		OrvaneLuaError(L, "system.getInfo() takes a string as its first parameter");
		return 0;
	}
	const char* key = lua_tostring(L, 1);
	MPlatform* platform = LuaLibSystemFunctions::Platform(L);
	if ((platform != nullptr && PushDeviceInfo(L, platform->GetDevice(), key)) || PushEngineInfo(L, key) ||
		PushRendererInfo(L, key))
	{
		return 1;
	}
	if (std::strcmp(key, "targetAppStore") == 0)
	{
		LuaContext* context = LuaContext::GetContext(L);
		// The provider is looked up through both the platform and the context, so either being
		// null leaves it null.
		PlatformStoreProvider* provider = platform != nullptr && context != nullptr
			? platform->GetStoreProvider(context->GetWeakStateHandle())
			: nullptr;
		const char* name = provider != nullptr ? provider->GetTargetedStoreName() : nullptr;
		// A missing provider, a null name and an empty name all become "none", so this key yields
		// a string in each case.
		lua_pushstring(L, name != nullptr && name[0] != '\0' ? name : "none");
		return 1;
	}
	// The platform's return value is passed to Lua as the number of results, so PushSystemInfo
	// must return how many values it pushed. Without a platform the script gets no value at all,
	// rather than nil.
	return platform != nullptr ? platform->PushSystemInfo(L, key) : 0;
}

// Milliseconds of the runtime's clock, which stands still while it is suspended.
int GetTimer(lua_State* L)
{
	Runtime* runtime = Runtime::FromLua(L);
	// A state without a runtime reads 0.
	lua_pushnumber(L, runtime ? runtime->GetElapsedMS() : 0.0);
	return 1;
}

} // namespace

const luaL_Reg LuaLibSystemFunctions::kInfo[] = {
	{"getInfo", GetInfo},
	{"getTimer", GetTimer},
	{nullptr, nullptr},
};

} // namespace Vyr
