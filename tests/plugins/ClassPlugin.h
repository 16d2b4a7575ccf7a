// Plug-in libraries written as Orvane::LuaLibrary classes, linked into the test executable.
#pragma once

#include "Vyr_OrvaneLuaLibrary.h"

namespace VyrTest
{

// Answers "answer" for keys missing on its table and counts its instances.
class ClassPlugin : public Orvane::LuaLibrary
{
public:
	ClassPlugin() { ++sLiving; }
	~ClassPlugin() override { --sLiving; }

	const char* GetName() const override;
	int GetVersion() const override;
	int ValueForKey(lua_State* L) override;

	static int sLiving;
};

// A library class made by a factory: its name and version come from the library the
// factory pushes, and its function reaches the object through its upvalue.
class FactoryPlugin : public Orvane::LuaLibrary
{
public:
	lua_CFunction GetFactory() const override;
	const luaL_Reg* GetFunctions() const override;

	int calls = 0;
};

// Refuses to initialise, so require gets no library.
class RefusingPlugin : public Orvane::LuaLibrary
{
public:
	RefusingPlugin() { ++sLiving; }
	~RefusingPlugin() override { --sLiving; }
	bool Initialize(lua_State* L, void* context) override;

	static int sLiving;
};

} // namespace VyrTest
