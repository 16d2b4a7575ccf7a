// A plain Lua state from OrvaneLuaNew with the library classes requirable, and the
// engine log captured.
#pragma once

#include "Core/Vyr_Log.h"
#include "orvane/OrvaneLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace VyrTest
{

class ExportedTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Vyr_LogSetSink(&ExportedTest::Capture, this);
		L = OrvaneLuaNew(1);
		OrvaneLibraryInitialize(L);
	}
	void TearDown() override
	{
		OrvaneLuaDelete(L);
		Vyr_LogSetSink(nullptr, nullptr);
	}

	// Runs a chunk; the empty text on success, else the error message.
	std::string Run(const std::string& chunk, const char* name = "=test")
	{
		int top = lua_gettop(L);
		std::string error;
		if (luaL_loadbuffer(L, chunk.data(), chunk.size(), name) != 0 || lua_pcall(L, 0, 0, 0) != 0)
		{
			const char* text = lua_tostring(L, -1);
			error = text ? text : "(no message)";
		}
		lua_settop(L, top);
		return error;
	}

	bool Logged(const std::string& text) const { return log.find(text) != std::string::npos; }

	static void Capture(void* self, Vyr_LogOutputMode, const char* text) { static_cast<ExportedTest*>(self)->log += text; }

	lua_State* L = nullptr;
	std::string log;
};

} // namespace VyrTest
