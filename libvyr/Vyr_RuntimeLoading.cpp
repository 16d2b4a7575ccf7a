// Loading the application: the Lua world, the archive, config.lua, the display and the
// main chunk queued for the first frame.

#include "Vyr_Runtime.h"

#include "Display/Vyr_Display.h"
#include "Vyr_Archive.h"
#include "Vyr_Lua.h"
#include "Vyr_Log.h"
#include "Vyr_LuaContext.h"
#include "Vyr_MPlatform.h"
#include "Vyr_PlatformOpenALPlayer.h"
#include "Vyr_RuntimeDelegate.h"
#include "Vyr_RuntimeGuard.h"
#include "Vyr_RuntimeMainLoadTask.h"
#include "Vyr_Scheduler.h"

#include "lua.h"

namespace Vyr
{

namespace
{

const char kArchiveName[] = "resource.orvane-archive";

// A null string and an empty one both count as no path.
bool HasText(const String& text)
{
	return text.GetString() && *text.GetString();
}

} // namespace

// Prepares the Lua state, then the archive, the configuration and the display, in that order,
// since each step uses the one before. The main chunk does not run here: kMainQueued means only
// that its task is in the scheduler. kLoadDeclined means that the delegate refused it.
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
	// Set before the steps that can fail, so a load that failed cannot be tried again on this
	// runtime.
	fLoadStarted = true;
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
		fArchive = new Archive(fAllocator, archivePath.GetString());
		// Archive modules come before the built-in and file-system ones.
		Lua::InsertPackageLoader(L, Archive::ResourceLoader, 1, fArchive);
	}

	// On success the content table is on top of the stack. Otherwise an empty table takes its
	// place, so the display is given a table at contentIndex either way.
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
		lua_createtable(L, 0, 2);
	}
	int contentIndex = lua_gettop(L);
	// The caller's size replaces the configured one only when both sides are positive; 320 by 0
	// leaves the configuration as it was.
	if (parameters.contentWidth > 0 && parameters.contentHeight > 0)
	{
		lua_pushinteger(L, parameters.contentWidth);
		lua_setfield(L, contentIndex, "width");
		lua_pushinteger(L, parameters.contentHeight);
		lua_setfield(L, contentIndex, "height");
	}

	int result = kLoadFailed;
	{
		// The inner scope ends the guard before the system events property is set below.
		RuntimeGuard guard(*this);
		fDisplay->Initialize(L, contentIndex, int(parameters.orientation), fBackend, fBackendParameter);
		if (fDelegate)
		{
			fDelegate->DidInitializeDisplay(*this, L);
		}
		lua_getglobal(L, "sendLaunchAnalytics");
		// lua_type is tested because lua_tostring would also accept a number; a failed call or a
		// result that is not a string leaves the launch analytics untouched.
		if (Lua::DoCall(L, 0, 1) == 0 && lua_type(L, -1) == LUA_TSTRING)
		{
			fLaunchAnalytics.Set(lua_tostring(L, -1));
		}
		// Drops the content table and whatever the steps above left over it.
		lua_settop(L, contentIndex - 1);
		// The configuration's global is cleared only now, after the delegate's callbacks, and
		// before the main chunk can run.
		lua_pushnil(L);
		lua_setglobal(L, "application");

		if ((parameters.options & kNoAudioPlayerOption) == 0)
		{
			fAudioPlayer = PlatformOpenALPlayer::GetInstance();
			fAudioPlayer->SetAudioPlayFrequency(fAudioPlayFrequency);
		}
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
			fScheduler->Push(new MainLoadTask(*this));
			result = kMainQueued;
		}
	}
	if (result == kMainQueued)
	{
		SetProperty(kSystemEventsProperty, true);
	}
	return result;
}

// Returns true with only the "content" table added to the stack, for ReadContentConfig and the
// display. On false there is no such table, and the caller supplies one.
bool Runtime::ReadConfig(lua_State* L)
{
	int status = 0;
	if (IsProperty(kLoadFromFilesProperty))
	{
		String path(fAllocator);
		fPlatform.PathForFile("config.lua", MPlatform::kResourceDirectory, MPlatform::kTestFileExists, path);
		if (HasText(path))
		{
			status = fLuaContext->DoFile(path.GetString(), 0, 0);
		}
		else
		{
			lua_pushnil(L);
			status = Archive::kLookupFailedStatus;
		}
	}
	else
	{
		status = fArchive->DoResource(L, "config.lu", 0);
	}
	if (status != 0)
	{
		// Empties the whole stack, not just what this method pushed, so the caller must not rely
		// on earlier indices after a failure.
		lua_settop(L, 0);
		return false;
	}
	if (fDelegate)
	{
		fDelegate->DidLoadConfig(*this, L);
	}
	lua_getglobal(L, "application");
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		return false;
	}
	lua_getfield(L, -1, "showRuntimeErrors");
	if (!lua_isnil(L, -1))
	{
		// Two properties keep "absent" apart from "false": ShowsRuntimeErrors gives -1 when the
		// setting is missing, 0 for false and 1 for true.
		SetProperty(kShowRuntimeErrorsSetProperty, true);
		SetProperty(kShowRuntimeErrorsProperty, lua_toboolean(L, -1) != 0);
	}
	lua_pop(L, 1);
	lua_getfield(L, -1, "content");
	if (lua_istable(L, -1))
	{
		// Removes "application" from beneath "content", leaving the single value the caller
		// expects.
		lua_remove(L, -2);
		return true;
	}
	lua_pop(L, 2);
	return false;
}

// Needs the content table on top of the stack; each field is popped after use, so the table is on
// top again for the next one and for the caller.
void Runtime::ReadContentConfig(lua_State* L)
{
	lua_getfield(L, -1, "multisample");
	fDisplay->SetMultisample(lua_toboolean(L, -1) != 0);
	lua_pop(L, 1);

	lua_getfield(L, -1, "fps");
	// Only 60 selects 60 frames per second; 59, 120 or a missing value gives 30.
	fFPS = lua_tointeger(L, -1) == 60 ? 60 : 30;
	lua_pop(L, 1);

	lua_getfield(L, -1, "exitOnError");
	SetProperty(kExitOnErrorProperty, lua_toboolean(L, -1) != 0);
	lua_pop(L, 1);

	lua_getfield(L, -1, "audioPlayFrequency");
	// A missing value or one that is not a number becomes 0.
	fAudioPlayFrequency = int(lua_tointeger(L, -1));
	lua_pop(L, 1);
}

void Runtime::LoadMain()
{
	// Set before the chunk runs, so code called from it already sees the property as true.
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
		// The launch arguments are the one argument that both ways of loading pass to the main
		// chunk.
		PushLaunchArgs(false);
		if (!IsProperty(kLoadFromFilesProperty))
		{
			fArchive->DoResource(L, "main.lu", 1);
		}
		else
		{
			String path(fAllocator);
			fPlatform.PathForFile("main.lua", MPlatform::kResourceDirectory, MPlatform::kTestFileExists, path);
			if (HasText(path))
			{
				fLuaContext->DoFile(path.GetString(), 1, 0);
			}
		}
		// Drops whatever the chunk left. Its status is not examined, so applicationStart also
		// follows a main chunk that returned an error status or was not found.
		lua_settop(L, top);
		DispatchSystemEvent(kApplicationStart);
	}
	catch (...)
	{
		// The delegate gets DidLoadMain for its WillLoadMain even when an exception passes
		// through, which then goes on to the caller.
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
