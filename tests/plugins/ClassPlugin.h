// A library class that answers "answer" for keys missing on its table and counts its instances.
#pragma once

#include "Vyr_OrvaneLuaLibrary.h"

namespace VyrTest
{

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

} // namespace VyrTest
