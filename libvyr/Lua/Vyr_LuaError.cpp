// Protected calls into Lua and the reporting of script errors.

#include "Lua/Vyr_Lua.h"

#include "Core/Vyr_Log.h"
#include "Lua/Vyr_LuaContext.h"
#include "Platform/Vyr_MPlatform.h"
#include "Lua/Vyr_LuaHost.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Vyr
{

namespace
{

lua_CFunction sErrorHandler = nullptr;
// Read by the signal handler, so DoCall stores the state here before it installs OnInterrupt.
lua_State* volatile sInterruptState = nullptr;

void InterruptHook(lua_State* L, lua_Debug*)
{
	// Removes itself first so that one interrupt raises one error. Left in place with a count of
	// 1, it would raise again as soon as Lua code ran after the protected call.
	lua_sethook(L, nullptr, 0, 0);
	luaL_error(L, "interrupted!");
}

void OnInterrupt(int signal)
{
	// With the default action back, a second interrupt ends the process if the script does not
	// stop. No error is raised here: the hook raises it from inside the VM, at the next call,
	// return or instruction.
	std::signal(signal, SIG_DFL);
	lua_sethook(sInterruptState, InterruptHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
}

// Offers the error to Lua listeners; true unless one of them answered true.
bool RaiseUnhandledError(lua_State* L, const char* message, const char* traceback)
{
	if (!LuaContext::GetRuntime(L))
	{
		return false;
	}
	int top = lua_gettop(L);
	Lua::NewEvent(L, "unhandledError");
	lua_pushstring(L, message);
	lua_setfield(L, -2, "errorMessage");
	lua_pushstring(L, traceback);
	lua_setfield(L, -2, "stackTrace");
	Lua::DispatchRuntimeEvent(L, 1);
	// Only a boolean true marks the error as handled; a listener that returns 1 or a string does
	// not silence it.
	bool handled = lua_isboolean(L, -1) && lua_toboolean(L, -1);
	lua_settop(L, top);
	return !handled;
}

bool LineIsKnown(lua_State* L)
{
	lua_Debug ar;
	// Level 0 is the function running now, so level 1 is the one below it. With nothing at that
	// level the line counts as unknown.
	return lua_getstack(L, 1, &ar) && lua_getinfo(L, "l", &ar) && ar.currentline != 0;
}

// Logs and pops a failed call's error value, unless the message handler already reported it.
void LogAndPopError(lua_State* L, int status)
{
	if (lua_isnil(L, -1))
	{
		return;
	}
	// Runtime errors went through the message handler during the call. Syntax, file and memory
	// errors never reach it, so they are logged here.
	if (status != LUA_ERRRUN)
	{
		const char* text = lua_tostring(L, -1);
		Vyr_Log("ERROR: %s\n%s\n", Lua::LabelForStatus(status), text ? text : "(error object is not a string)");
	}
	lua_pop(L, 1);
}

} // namespace

// One handler serves all states. It replaces TracebackHandler in DoCall and the platform's
// notification in ReportMessage; null brings both defaults back.
void Lua::SetErrorHandler(lua_CFunction handler)
{
	sErrorHandler = handler;
}

lua_CFunction Lua::GetErrorHandler(lua_CFunction defaultHandler)
{
	return sErrorHandler ? sErrorHandler : defaultHandler;
}

int Lua::DoCall(lua_State* L, int narg, int nresults)
{
	// The function lies below its arguments, and the handler goes below the function. With 5
	// values and narg 2, base is 3: the handler takes 3, the function moves to 4 and the arguments
	// to 5 and 6. Removing index 3 afterwards moves the results down to where the function was.
	int base = lua_gettop(L) - narg;
	lua_pushcfunction(L, GetErrorHandler(TracebackHandler));
	lua_insert(L, base);
	sInterruptState = L;
	std::signal(SIGINT, OnInterrupt);
	int status = lua_pcall(L, narg, nresults, base);
	std::signal(SIGINT, SIG_DFL);
	lua_remove(L, base);
	if (status != 0)
	{
		lua_gc(L, LUA_GCCOLLECT, 0);
		LogAndPopError(L, status);
	}
	return status;
}

namespace
{

// The handler's closure, made once per state: events are dispatched thousands of times a
// frame, and each new closure would be garbage.
const char kTracebackHandlerKey = 0;

void PushTracebackHandler(lua_State* L)
{
	lua_pushlightuserdata(L, const_cast<char*>(&kTracebackHandlerKey));
	lua_rawget(L, LUA_REGISTRYINDEX);
	if (!lua_iscfunction(L, -1))
	{
		lua_pop(L, 1);
		// The key is pushed above the closure, so -2 copies the closure. The raw set pops key and
		// copy, leaving the closure on top as on the cached path.
		lua_pushcfunction(L, Lua::TracebackHandler);
		lua_pushlightuserdata(L, const_cast<char*>(&kTracebackHandlerKey));
		lua_pushvalue(L, -2);
		lua_rawset(L, LUA_REGISTRYINDEX);
	}
}

} // namespace

// Lays out the stack as DoCall does, but ignores the handler from SetErrorHandler, leaves SIGINT
// alone and logs nothing itself. After a failure the error value is still on the stack for the
// caller to pop.
int Lua::DoCallWithTraceback(lua_State* L, int narg, int nresults)
{
	int base = lua_gettop(L) - narg;
	PushTracebackHandler(L);
	lua_insert(L, base);
	int status = lua_pcall(L, narg, nresults, base);
	lua_remove(L, base);
	if (status != 0)
	{
		lua_gc(L, LUA_GCCOLLECT, 0);
	}
	return status;
}

int Lua::TracebackHandler(lua_State* L)
{
	return ReportError(L, "Runtime error", true);
}

namespace
{

// Pushes what the stand-alone interpreter prints for an error value that is not text:
// its __tostring, or its type.
void PushErrorText(lua_State* L, int value)
{
	if (luaL_callmeta(L, value, "__tostring"))
	{
		if (lua_type(L, -1) == LUA_TSTRING)
		{
			return;
		}
		lua_pop(L, 1);
	}
	// The index must be absolute, as ReportError passes it, because a relative one would shift
	// with the pushes above.
	lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, value));
}

int ReportMessage(lua_State* L, const char* label, bool raiseEvent);

} // namespace

int Lua::ReportError(lua_State* L, const char* label, bool raiseEvent)
{
	if (lua_isstring(L, -1))
	{
		return ReportMessage(L, label, raiseEvent);
	}
	// Reported by its text, but handed on unchanged to whoever made the protected call.
	int value = lua_gettop(L);
	PushErrorText(L, value);
	ReportMessage(L, label, raiseEvent);
	// Drops the text and the traceback, so the original error value is on top again and becomes
	// the handler's result.
	lua_settop(L, value);
	return 1;
}

namespace
{

// Leaves the message in its slot, which keeps its pointer valid, and the traceback above it as the
// handler's result. If debug.traceback is gone, the message itself is the result.
int ReportMessage(lua_State* L, const char* label, bool raiseEvent)
{
	const char* message = lua_tostring(L, -1);
	lua_getglobal(L, "debug");
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		return 1;
	}
	lua_getfield(L, -1, "traceback");
	if (!lua_isfunction(L, -1))
	{
		lua_pop(L, 2);
		return 1;
	}
	lua_pushstring(L, message ? message : "");
	// Level 1 would be this handler, so the trace starts at level 2, the function that raised the
	// error.
	lua_pushinteger(L, 2);
	lua_call(L, 2, 1);
	lua_remove(L, -2);

	const char* traceback = lua_tostring(L, -1);
	std::string cut = traceback ? traceback : "";
	size_t messageLength = message ? std::strlen(message) : 0;
	// The traceback repeats the message in front. For "main.lua:7: boom" the cut text begins at
	// "\nstack traceback:", so the log shows the message once.
	if (cut.compare(0, messageLength, message ? message : "") == 0)
	{
		cut.erase(0, messageLength);
	}
	if (cut == "\nstack traceback:")
	{
		cut.clear();
	}
	Vyr_Log("ERROR: %s\n%s%s\n", label, message, cut.c_str());

	MLuaHost* host = LuaContext::GetHost(L);
	if (host)
	{
		// An error inside an unhandledError listener arrives here with the flag set. It returns
		// without clearing the flag, which belongs to the outer report.
		if (host->IsReportingError())
		{
			Vyr_Log("ERROR: Preventing recursive custom error handler call! Errors in error handle will not be handled "
					"by itself.\n\n");
			return 1;
		}
		host->SetReportingError(true);
	}
	bool notHandled = raiseEvent ? RaiseUnhandledError(L, message, cut.c_str()) : true;
	if (!host)
	{
		return 1;
	}
	const int setting = host->ShowsRuntimeErrors();
	// A setting of 1 shows and 0 hides. At -1 the error is shown if its line is known or the label
	// is "Syntax error". A listener that handled it still prevents the display, except for
	// messages carrying a Java stack trace.
	bool show = setting >= 0 ? setting == 1 : (LineIsKnown(L) || std::strcmp(label, "Syntax error") == 0);
	show = show && notHandled;
	if (std::strstr(message, "\nJava Stack Trace:") || show)
	{
		if (sErrorHandler)
		{
			sErrorHandler(L);
		}
		else
		{
			std::string text = std::string(message) + cut;
			LuaContext::GetPlatform(L)->RuntimeErrorNotification(label, text.c_str());
		}
	}
	if (host->ExitsOnError())
	{
		if (lua_type(L, 1) == LUA_TSTRING)
		{
			Vyr_Log("%s", lua_tostring(L, 1));
		}
		Vyr_Log("Exiting Application due to trapped Lua script error.");
		std::fflush(nullptr);
		// A script error ends the process as a failure, so hosts and scripts can tell.
		std::exit(EXIT_FAILURE);
	}
	host->SetReportingError(false);
	return 1;
}

} // namespace

int Lua::DoBuffer(lua_State* L, ChunkLoader loader, ArgumentPusher pusher)
{
	int status = loader(L);
	int nargs = pusher ? pusher(L) : 0;
	if (status != 0)
	{
		return status;
	}
	// The function is found by counting down from the top, so the pusher must return exactly the
	// number of values it pushed.
	return DoCall(L, nargs, 0);
}

int Lua::DoFile(lua_State* L, const char* path, int narg, bool clear)
{
	int status = luaL_loadfile(L, path);
	if (status != 0)
	{
		LogAndPopError(L, status);
		return status;
	}
	// The arguments were pushed before the chunk was loaded, so the chunk moves beneath them. With
	// narg 2, "a b chunk" becomes "chunk a b".
	lua_insert(L, -(narg + 1));
	return DoCall(L, narg, clear ? 0 : LUA_MULTRET);
}

} // namespace Vyr
