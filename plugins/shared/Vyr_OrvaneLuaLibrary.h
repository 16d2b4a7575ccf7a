// Orvane::LuaLibrary: the base of plug-in libraries written as classes. Open makes the
// Lua library; keys missing on it are answered by ValueForKey unless it uses providers.
#pragma once

#include "orvane/OrvaneLua.h"

namespace Orvane
{

struct LuaLibraryMetadata
{
	LuaLibraryMetadata(const char* name, const char* publisherId, int version, int revision);
	~LuaLibraryMetadata();
	LuaLibraryMetadata(const LuaLibraryMetadata&) = delete;
	LuaLibraryMetadata& operator=(const LuaLibraryMetadata&) = delete;

	char* name;
	char* publisherId;
	int version;
	int revision;
};

class LuaLibrary
{
public:
	// The publisher id of the engine's own libraries.
	static constexpr const char* kEnginePublisherId = "com.orvane";

	LuaLibrary();
	virtual ~LuaLibrary();
	LuaLibrary(const LuaLibrary&) = delete;
	LuaLibrary& operator=(const LuaLibrary&) = delete;

	virtual bool Initialize(lua_State* L, void* context);
	virtual const char* GetName() const;
	virtual const char* GetPublisherId() const;
	virtual int GetVersion() const;
	virtual int GetRevision() const;
	// The library and the key are on the stack; pushes the answer and returns its count.
	virtual int ValueForKey(lua_State* L);
	// A module opener that pushes the library, or null.
	virtual lua_CFunction GetFactory() const;
	virtual const luaL_Reg* GetFunctions() const;
	virtual int Open(lua_State* L);

	// The opener of a plug-in: Initialize, Open, then the object lives until the state closes.
	template <class Library>
	static int OpenWrapper(lua_State* L)
	{
		return OpenInstance(L, new Library());
	}
	// OpenWrapper for a library object made by the caller; takes it over.
	static int OpenInstance(lua_State* L, LuaLibrary* library);
	static void InitializeMetatable(lua_State* L);
	static int Finalizer(lua_State* L);
	// The library object of the running C closure (its first upvalue).
	static LuaLibrary* GetLibrary(lua_State* L);
	static int GetProperty(lua_State* L);

private:
	LuaLibraryMetadata* fMetadata;
};

} // namespace Orvane
