// Loading the application: the Lua world, the archive, config.lua, the display and the
// main chunk queued for the first frame; and the plug-in metadata of build.settings.

#include "Runtime/Vyr_Runtime.h"

#include "Display/Scene/Vyr_Display.h"
#include "Archive/Vyr_Archive.h"
#include "Vyr_EmbeddedLuaModules.h"
#include "Lua/Vyr_LuaInstructionBudget.h"
#include "Lua/Vyr_Lua.h"
#include "Core/Vyr_Log.h"
#include "Lua/Vyr_LuaContext.h"
#include "Platform/Vyr_MPlatform.h"
#include "Media/Vyr_PlatformNotifier.h"
#include "Preferences/Vyr_PreferenceValueResult.h"
#include "Media/Vyr_PlatformOpenALPlayer.h"
#include "Runtime/Vyr_RuntimeDelegate.h"
#include "Lua/Vyr_RuntimeGuard.h"
#include "Runtime/Vyr_RuntimeMainLoadTask.h"
#include "Core/Vyr_Scheduler.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Vyr
{

namespace
{

const char kArchiveName[] = "resource.orvane-archive";

// Null and empty count alike as no text, which is how the loading code tells that PathForFile()
// gave no path.
bool HasText(const String& text)
{
	return text.GetString() && *text.GetString();
}

const char kBuildSettingsName[] = "build.settings";

// A value of config.lua as the game wrote it, for warnings: strings quoted.
std::string ConfigValueText(lua_State* L, int index)
{
	switch (lua_type(L, index))
	{
	case LUA_TSTRING:
		return std::string("\"") + lua_tostring(L, index) + "\"";
	case LUA_TNUMBER:
	{
		// Formatting into a buffer leaves the stack value a number; lua_tostring would turn it
		// into a string in place.
		char number[32];
		std::snprintf(number, sizeof(number), "%.14g", lua_tonumber(L, index));
		return number;
	}
	case LUA_TBOOLEAN:
		return lua_toboolean(L, index) ? "true" : "false";
	default:
		return std::string("a ") + lua_typename(L, lua_type(L, index));
	}
}

// Values the engine would quietly replace by its defaults are warned about, each once, with
// the key and what is used instead. The content table is on top.
void WarnAboutContentValues(lua_State* L)
{
	for (const char* key : {"width", "height"})
	{
		lua_getfield(L, -1, key);
		// A missing key passes silently. lua_isnumber also accepts numeric strings, so "320"
		// passes, while -5 or a table is warned about.
		if (!lua_isnil(L, -1) && !(lua_isnumber(L, -1) && lua_tointeger(L, -1) > 0))
		{
			Vyr_Log("WARNING: config.lua: content.%s = %s is not a number above 0; the content takes the screen's "
					"size instead",
				key, ConfigValueText(L, -1).c_str());
		}
		lua_pop(L, 1);
	}
	lua_getfield(L, -1, "scale");
	if (!lua_isnil(L, -1))
	{
		static const char* const kModes[] = {"letterbox", "zoomEven", "zoomStretch", "adaptive", "none"};
		// The type test keeps a number from being converted to text; it leaves mode null, which
		// matches no name and is reported.
		const char* mode = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
		bool known = false;
		for (const char* name : kModes)
		{
			known = known || (mode && std::strcmp(mode, name) == 0);
		}
		if (!known)
		{
			Vyr_Log("WARNING: config.lua: content.scale = %s is not \"letterbox\", \"zoomEven\", \"zoomStretch\", "
					"\"adaptive\" or \"none\"; \"none\" is used instead",
				ConfigValueText(L, -1).c_str());
		}
	}
	lua_pop(L, 1);
	lua_getfield(L, -1, "fps");
	// The same test decides the rate in ReadContentConfig(): 45 is reported here and becomes 30
	// there.
	if (!lua_isnil(L, -1) && !(lua_isnumber(L, -1) && (lua_tointeger(L, -1) == 30 || lua_tointeger(L, -1) == 60)))
	{
		Vyr_Log("WARNING: config.lua: content.fps = %s is not 30 or 60; 30 frames a second are used instead",
			ConfigValueText(L, -1).c_str());
	}
	lua_pop(L, 1);
}

// Turns a chunk loader known at compile time into a plain Lua C function, the form the preload
// table takes.
template <Lua::ChunkLoader Loader>
int OpenEmbedded(lua_State* L)
{
	return Lua::OpenModule(L, Loader);
}

// A plain state with the standard libraries and the json module's encode as the global
// "jsonEncode"; null when the module does not load.
lua_State* NewSettingsState()
{
	// A state of its own keeps the globals that build.settings defines out of the game's state.
	// The caller has to delete it.
	lua_State* S = Lua::New(true);
	if (!S)
	{
		return nullptr;
	}
	// dkjson reaches for lpeg only when asked to, so the two json modules are enough here.
	static const Lua::ModuleLoader kPreloads[] = {
		{"dkjson", OpenEmbedded<OrvanePluginLuaLoad_dkjson>},
		{"json", OpenEmbedded<OrvanePluginLuaLoad_json>},
	};
	Lua::RegisterModuleLoaders(S, kPreloads, int(sizeof(kPreloads) / sizeof(kPreloads[0])), 0);
	lua_getglobal(S, "require");
	lua_pushstring(S, "json");
	if (lua_pcall(S, 1, 1, 0) != 0 || !lua_istable(S, -1))
	{
		Vyr_Log("ERROR: the json module could not be loaded to read %s: %s", kBuildSettingsName,
			lua_type(S, -1) == LUA_TSTRING ? lua_tostring(S, -1) : "no module table");
		Lua::Delete(S);
		return nullptr;
	}
	lua_getfield(S, -1, "encode");
	lua_setglobal(S, "jsonEncode");
	// Drops the module table, so the state is handed over with an empty stack.
	lua_pop(S, 1);
	return S;
}

// Fields of the settings file are read raw: a metamethod that raised an error outside a
// protected call would end the process.
void RawField(lua_State* S, int index, const char* name)
{
	lua_pushstring(S, name);
	// The name just pushed shifts relative indexes by one, so -1 becomes -2. Positive indexes and
	// pseudo-indexes such as LUA_GLOBALSINDEX do not move and are used unchanged.
	lua_rawget(S, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
}

// The entry at index is for every platform unless its supportedPlatforms table says otherwise.
bool IsSupportedHere(lua_State* S, int index)
{
	RawField(S, index, "supportedPlatforms");
	bool supported = true;
	if (lua_istable(S, -1))
	{
		RawField(S, -1, "not-used");
		// Once the table exists, only a boolean true under this key keeps the entry; a missing
		// value or the string "true" leaves it out.
		supported = lua_type(S, -1) == LUA_TBOOLEAN && lua_toboolean(S, -1);
		lua_pop(S, 1);
	}
	lua_pop(S, 1);
	return supported;
}

// The log picks its output with its first line, so the "useSystemLog" user default
// must reach it before anything of the game is logged.
void ApplyLogDefault(MPlatform& platform)
{
	PreferenceValueResult preference = platform.GetPreference("app", "useSystemLog");
	if (preference.HasSucceeded())
	{
		TypedResult<bool> useSystemLog = preference.GetValue().ToBoolean();
		if (useSystemLog.HasSucceeded())
		{
			Vyr_LogSetUseSystemLog(useSystemLog.GetValue());
		}
	}
}

} // namespace

int Runtime::LoadApplication(const LoadParameters& parameters)
{
	if (!fLuaContext)
	{
		return kLoadFailed;
	}
	// A second load would run the start-up chunk again over a live game.
	if (fLoadStarted)
	{
		Vyr_Log("ERROR: Runtime::LoadApplication() was already called for this runtime\n");
		return kLoadFailed;
	}
	// Set before any work is done, so a load that fails further down cannot be tried again on the
	// same runtime.
	fLoadStarted = true;
	ApplyLogDefault(fPlatform);
	String archivePath(fAllocator);
	fPlatform.PathForFile(kArchiveName, MPlatform::kSystemResourceDirectory, 0, archivePath);

	fLuaContext->Initialize(fPlatform, this);
	lua_State* L = fLuaContext->L();
	if (!IsProperty(kKeepParserFunctionsProperty))
	{
		Lua::DisableParserFunctions(L);
	}
	if (!IsProperty(kLoadFromFilesProperty))
	{
		if (!HasText(archivePath))
		{
			return kLoadFailed;
		}
		// Stays in fArchive until the destructor: the package loader, ReadConfig() and LoadMain()
		// all read from it.
		fArchive = new Archive(fAllocator, archivePath.GetString());
		// Archive modules come before the built-in and file-system ones.
		Lua::InsertPackageLoader(L, Archive::ResourceLoader, 1, fArchive);
	}

	if (ReadConfig(L))
	{
		if (fDelegate)
		{
			fDelegate->InitializeConfig(*this, L);
		}
		ReadContentConfig(L);
	}
	else
	{
		// Stands in for the missing content table, so the code below finds a table at contentIndex
		// either way. It has room for width and height.
		lua_createtable(L, 0, 2);
	}
	int contentIndex = lua_gettop(L);
	// Applied after config.lua and the delegate, so these sizes win over both. 320 by 480 replaces
	// the configured size; 320 with the default height of -1 changes nothing.
	if (parameters.contentWidth > 0 && parameters.contentHeight > 0)
	{
		lua_pushinteger(L, parameters.contentWidth);
		lua_setfield(L, contentIndex, "width");
		lua_pushinteger(L, parameters.contentHeight);
		lua_setfield(L, contentIndex, "height");
	}

	int result = kLoadFailed;
	{
		RuntimeGuard guard(*this);
		fDisplay->Initialize(L, contentIndex, int(parameters.orientation), fBackend, fBackendParameter);
		if (fDelegate)
		{
			fDelegate->DidInitializeDisplay(*this, L);
		}
		lua_getglobal(L, "sendLaunchAnalytics");
		// When the call fails or returns something other than a string, fLaunchAnalytics keeps its
		// earlier value.
		if (Lua::DoCall(L, 0, 1) == 0 && lua_type(L, -1) == LUA_TSTRING)
		{
			fLaunchAnalytics.Set(lua_tostring(L, -1));
		}
		// Removes the content table and whatever the call left above it, result or error message
		// alike. Clearing the global then keeps the configuration out of the main chunk's sight.
		lua_settop(L, contentIndex - 1);
		lua_pushnil(L);
		lua_setglobal(L, "application");

		// The source limit and the mixer frequency come from ReadContentConfig() and are passed on
		// before GetInstance() is called.
		PlatformOpenALPlayer::SetMaxSources(fMaxSources);
		if ((parameters.options & kNoAudioPlayerOption) == 0)
		{
			PlatformOpenALPlayer::SetMixerFrequency(fAudioPlayFrequency);
			fAudioPlayer = PlatformOpenALPlayer::GetInstance();
			fAudioPlayer->SetNotifier(new PlatformNotifier(fLuaContext->GetWeakStateHandle(), 0));
		}
		// The delegate's consent is needed to go on: without a delegate the load fails here, after
		// the display has been set up.
		if (!fDelegate)
		{
			result = kLoadFailed;
		}
		else if (!fDelegate->ShouldLoadMain(*this))
		{
			result = kLoadDeclined;
		}
		else
		{
			// Nothing of the game runs yet. The task waits in the scheduler until a frame calls
			// RunPending().
			fScheduler->Push(new MainLoadTask(*this));
			result = kMainQueued;
		}
	}
	if (result == kMainQueued)
	{
		// Must be on before the queued task runs, or the start event that LoadMain() sends would
		// be dropped.
		SetProperty(kSystemEventsProperty, true);
	}
	return result;
}

bool Runtime::ReadConfig(lua_State* L)
{
	int status = 0;
	// A broken config is logged, never shown as a report that stops the game: loading goes on
	// with the defaults, in a window as headless.
	fReadingConfig = true;
	bool present = true;
	if (IsProperty(kLoadFromFilesProperty))
	{
		String path(fAllocator);
		fPlatform.PathForFile("config.lua", MPlatform::kResourceDirectory, MPlatform::kTestFileExists, path);
		present = HasText(path);
		if (present)
		{
			status = fLuaContext->DoFile(path.GetString(), 0, 0);
		}
		else
		{
			lua_pushnil(L);
			// Gives a missing file the status the archive uses for a missing resource, so both
			// take the same path below, without a warning.
			status = Archive::kLookupFailedStatus;
		}
	}
	else
	{
		status = fArchive->DoResource(L, "config.lu", 0);
		present = status != Archive::kLookupFailedStatus;
	}
	fReadingConfig = false;
	if (status != 0)
	{
		if (present)
		{
			Vyr_Log("WARNING: config.lua failed (the error above); the game runs with the default settings");
		}
		// Empties the whole stack, not just what this method pushed, so a caller must not keep
		// values there across the call.
		lua_settop(L, 0);
		return false;
	}
	if (fDelegate)
	{
		// Called before the global is looked up, so changes the delegate makes to "application"
		// are still seen.
		fDelegate->DidLoadConfig(*this, L);
	}
	lua_getglobal(L, "application");
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		return false;
	}
	lua_getfield(L, -1, "showRuntimeErrors");
	// An explicit false differs from a missing key: the first property records that the config
	// made a choice, the second holds the choice.
	if (!lua_isnil(L, -1))
	{
		SetProperty(kShowRuntimeErrorsSetProperty, true);
		SetProperty(kShowRuntimeErrorsProperty, lua_toboolean(L, -1) != 0);
	}
	lua_pop(L, 1);
	lua_getfield(L, -1, "content");
	if (lua_istable(L, -1))
	{
		// Takes out the application table underneath, so content alone is left for the caller.
		lua_remove(L, -2);
		return true;
	}
	lua_pop(L, 2);
	return false;
}

void Runtime::ReadContentConfig(lua_State* L)
{
	WarnAboutContentValues(L);
	lua_getfield(L, -1, "multisample");
	// lua_toboolean treats a missing key as false but the number 0 as true.
	fDisplay->SetMultisample(lua_toboolean(L, -1) != 0);
	lua_pop(L, 1);

	lua_getfield(L, -1, "fps");
	// fFPS is therefore 30 or 60 whatever the config holds, and BeginRunLoop() can divide by it.
	fFPS = lua_tointeger(L, -1) == 60 ? 60 : 30;
	lua_pop(L, 1);

	lua_getfield(L, -1, "exitOnError");
	SetProperty(kExitOnErrorProperty, lua_toboolean(L, -1) != 0);
	lua_pop(L, 1);

	lua_getfield(L, -1, "audioPlayFrequency");
	// A missing or non-numeric value reads as 0, the same as the constructor's setting.
	fAudioPlayFrequency = int(lua_tointeger(L, -1));
	lua_pop(L, 1);

	lua_getfield(L, -1, "maxSources");
	fMaxSources = int(lua_tointeger(L, -1));
	lua_pop(L, 1);
}

void Runtime::InitializePluginMetadata(const char* source)
{
	// Stored first, so GetPluginSource() has the text even when the file is missing or does not
	// run.
	fPluginSource.Set(source);
	lua_State* L = this->L();
	if (!L)
	{
		return;
	}
	String path(fAllocator);
	fPlatform.PathForFile(kBuildSettingsName, MPlatform::kResourceDirectory, MPlatform::kTestFileExists, path);
	if (!HasText(path))
	{
		return;
	}
	lua_State* S = NewSettingsState();
	if (!S)
	{
		return;
	}
	// Compiling and running are separate steps; the run goes through the instruction budget, so
	// the file's code is not executed without a limit.
	if (luaL_loadfile(S, path.GetString()) != 0 ||
		LuaInstructionBudget::PCall(S, 0, 0, LuaInstructionBudget::kSettingsInstructions, kBuildSettingsName) != 0)
	{
		Vyr_Log("ERROR: %s", lua_type(S, -1) == LUA_TSTRING ? lua_tostring(S, -1) : "build.settings did not run");
		Lua::Delete(S);
		return;
	}
	RawField(S, LUA_GLOBALSINDEX, "settings");
	if (lua_istable(S, -1))
	{
		RawField(S, -1, "plugins");
	}
	// Covers both lookups: if "settings" was no table, that same value is still on top and fails
	// here.
	if (!lua_istable(S, -1))
	{
		Lua::Delete(S);
		return;
	}
	const int plugins = lua_gettop(S);

	// The old array is given up only now that the new file has run and has a plugins table. On the
	// first call the reference is LUA_NOREF, which luaL_unref ignores.
	luaL_unref(L, LUA_REGISTRYINDEX, fPluginMetadataRef);
	lua_newtable(L);
	lua_pushvalue(L, -1);
	fPluginMetadataRef = luaL_ref(L, LUA_REGISTRYINDEX);
	fPluginCount = 0;
	const int metadata = lua_gettop(L);

	lua_pushnil(S);
	while (lua_next(S, plugins) != 0)
	{
		const int value = lua_gettop(S);
		// The exact type is checked because lua_tostring would convert a numeric key in place and
		// confuse the next lua_next.
		if (lua_type(S, value - 1) != LUA_TSTRING)
		{
			Vyr_Log("ERROR: Skipping invalid plugin entry in %s file", kBuildSettingsName);
		}
		else if (!lua_istable(S, value))
		{
			Vyr_Log("ERROR: Plugin entry '%s' must be a table in %s file", lua_tostring(S, value - 1), kBuildSettingsName);
		}
		else
		{
			RawField(S, LUA_GLOBALSINDEX, "jsonEncode");
			lua_pushvalue(S, value);
			size_t jsonLength = 0;
			const char* json = nullptr;
			// A table held many times over would be written out once per path.
			if (LuaInstructionBudget::PCall(S, 1, 1, LuaInstructionBudget::kSettingsInstructions, "its JSON encoding") == 0 &&
				lua_type(S, -1) == LUA_TSTRING)
			{
				// The pointer belongs to the string on the stack of S, so that string has to stay
				// there until the text is copied into L.
				json = lua_tolstring(S, -1, &jsonLength);
			}
			else
			{
				Vyr_Log("ERROR: Plugin entry '%s' could not be encoded as JSON in %s file: %s",
					lua_tostring(S, value - 1), kBuildSettingsName,
					lua_type(S, -1) == LUA_TSTRING ? lua_tostring(S, -1) : "no text");
			}
			if (json && IsSupportedHere(S, value))
			{
				size_t nameLength = 0;
				const char* name = lua_tolstring(S, value - 1, &nameLength);
				lua_createtable(L, 0, 4);
				// The two states share no values, so text crosses as bytes with a length, which
				// also preserves embedded zeros.
				lua_pushlstring(L, name, nameLength);
				lua_setfield(L, -2, "pluginName");
				RawField(S, value, "publisherId");
				if (lua_type(S, -1) == LUA_TSTRING || lua_type(S, -1) == LUA_TNUMBER)
				{
					size_t idLength = 0;
					const char* publisherId = lua_tolstring(S, -1, &idLength);
					lua_pushlstring(L, publisherId, idLength);
					lua_setfield(L, -2, "publisherId");
				}
				lua_pop(S, 1);
				lua_pushboolean(L, 1);
				lua_setfield(L, -2, "isSupportedOnThisPlatform");
				lua_pushlstring(L, json, jsonLength);
				lua_setfield(L, -2, "json");
				// The count rises only for entries that are kept, so the array has no gaps: if the
				// second of three is skipped, the others get 1 and 2.
				lua_rawseti(L, metadata, ++fPluginCount);
			}
		}
		// Pops the value and all above it but leaves the key, which lua_next needs to find the
		// next entry.
		lua_settop(S, value - 1);
	}
	// The array leaves the stack but lives on through its registry reference.
	lua_settop(L, metadata - 1);
	Lua::Delete(S);
}

void Runtime::PushPluginMetadata(lua_State* L) const
{
	if (fPluginMetadataRef == LUA_NOREF)
	{
		lua_pushnil(L);
		return;
	}
	// The reference is valid only in the registry of the runtime's own state, so L has to be that
	// state or one of its coroutines.
	lua_rawgeti(L, LUA_REGISTRYINDEX, fPluginMetadataRef);
}

void Runtime::LoadMain()
{
	SetProperty(kMainLoadedProperty, true);
	lua_State* L = this->L();
	if (fDelegate)
	{
		LuaStackCheck check(L, "WillLoadMain()");
		fDelegate->WillLoadMain(*this);
	}
	int top = lua_gettop(L);
	try
	{
		// Pushes the arguments or nil, so the chunk is called with one argument in either case.
		PushLaunchArgs(false);
		if (!IsProperty(kLoadFromFilesProperty))
		{
			fMainStatus = fArchive->DoResource(L, "main.lu", 1);
			// A chunk that does not load never reaches the protected call that reports errors.
			if (fMainStatus != 0 && lua_gettop(L) > top + 1 && lua_isstring(L, -1))
			{
				Vyr_Log("ERROR: %s\n%s\n", Lua::LabelForStatus(fMainStatus), lua_tostring(L, -1));
			}
		}
		else
		{
			String path(fAllocator);
			fPlatform.PathForFile("main.lua", MPlatform::kResourceDirectory, MPlatform::kTestFileExists, path);
			if (HasText(path))
			{
				fMainStatus = fLuaContext->DoFile(path.GetString(), 1, 0);
			}
		}
		lua_settop(L, top);
		// Sent whatever fMainStatus says, so a main chunk that failed does not hold back the start
		// event.
		DispatchSystemEvent(kApplicationStart);
	}
	catch (...)
	{
		// Keeps DidLoadMain() paired with WillLoadMain() when an exception passes through, then
		// lets the exception go on.
		if (fDelegate)
		{
			fDelegate->DidLoadMain(*this);
		}
		throw;
	}
	if (fDelegate)
	{
		LuaStackCheck check(L, "DidLoadMain()");
		fDelegate->DidLoadMain(*this);
	}
}

} // namespace Vyr
