// The C++ exception types that play the platform's roles in the Lua core's
// error transport. C++ only: the core is compiled as C++.
//
// Every protected call of the core (lua_pcall, lua_cpcall, lua_resume, loading)
// runs inside a C++ handler; an exception thrown inside it never leaves it and
// becomes an error status with an error value, tried in this order:
//
//   caught                               error value pushed                     status*
//   const Vyr::LuaErrorIdentifier*       none (Lua's own error value is there)   -1
//   std::string                          its text                                 6
//   const char*                          its text                                 6
//   Vyr::PlatformException               "%s: %s\n%s" name, reason, call stack    6
//   std::exception                       "std::exception: %s\n" with what()       6
//   Vyr::PlatformObject                  "Unknown Objective-C exception: %s"      6
//                                        with its description
//   Vyr::PlatformEmptyException          "Unknown Objective-C exception"          6
//   anything else (catch (...))          "Unknown exception", only when the       8
//                                        thrower recorded no status
//
//   * only when no status was recorded by the thrower; a recorded one is kept.
//
// Status 6 is LUA_ERREXCEPTION and 8 LUA_ERRUNKNOWNEXCEPTION (lua.h). luaD_throw
// records Lua's own status and throws &kLuai_TraditionalLuaRuntimeErrorIdentifier,
// so C++ code between Lua frames may catch it only to clean up and rethrow.
#pragma once

#include <string>

namespace Vyr
{

// The type of the one object that luaD_throw throws (by address) for Lua errors.
struct LuaErrorIdentifier
{
	const char* name;
};

extern const LuaErrorIdentifier kLuai_TraditionalLuaRuntimeErrorIdentifier;

// The platform's exception object: a name, a reason and the call-stack text.
struct PlatformException
{
	std::string name;
	std::string reason;
	std::string callStackSymbols;
};

// Any other object the platform may throw, known by its description.
struct PlatformObject
{
	std::string description;
};

// A platform exception that carries no object.
struct PlatformEmptyException
{
};

} // namespace Vyr
