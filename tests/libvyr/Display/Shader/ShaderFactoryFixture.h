/*
 * Gives each test a shader factory over a display whose answers the test can change, a separate
 * Lua state for writing definitions, and a capture of the engine log. Define evaluates a Lua table
 * through Push, hands it to the factory and returns the factory's answer.
 */
#pragma once

// A shader factory over a stand-in display, with the engine log captured.

#include "Renderer/Vyr_CommandBuffer.h"
#include "Core/Vyr_Log.h"
#include "Renderer/Vyr_ProgramHeader.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Display/Shader/Vyr_ShaderFactoryHost.h"

#include "lauxlib.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct TestDisplay : Vyr::MShaderFactoryHost
{
	Vyr_Allocator* GetAllocator() const override { return nullptr; }
	bool IsShaderCompilerVerbose() const override { return verbose; }
	void GetVertexAttributes(Vyr::VertexAttributeSupport& out) const override { out = support; }

	bool verbose = false;
	Vyr::VertexAttributeSupport support = {16, true, true, true, false};
};

struct LogCapture
{
	LogCapture() { Vyr_LogSetSink(&Sink, this); }
	~LogCapture() { Vyr_LogSetSink(nullptr, nullptr); }
	// Text is appended, so messages from earlier steps stay until a test clears them.
	static void Sink(void* self, Vyr_LogOutputMode, const char* text) { static_cast<LogCapture*>(self)->text += text; }
	bool Contains(const std::string& part) const { return std::string::npos != text.find(part); }

	std::string text;
};

class ShaderFactoryTest : public ::testing::Test
{
protected:
	ShaderFactoryTest() :
		factory(new Vyr::ShaderFactory(display, Vyr::ProgramHeader(), "glBackend")),
		L(luaL_newstate())
	{
		luaL_openlibs(L);
	}

	~ShaderFactoryTest() override
	{
		factory.reset();
		lua_close(L);
	}

	// Runs a chunk in the script state and leaves its one result on the stack.
	void Push(const char* chunk)
	{
		// ASSERT_EQ returns from Push alone; the calling test carries on with the failure
		// recorded.
		ASSERT_EQ(0, luaL_loadstring(L, chunk)) << lua_tostring(L, -1);
		ASSERT_EQ(0, lua_pcall(L, 0, 1, 0)) << lua_tostring(L, -1);
	}

	// Hands a definition written in Lua to DefineEffect.
	bool Define(const char* definition)
	{
		Push((std::string("return ") + definition).c_str());
		const bool result = factory->DefineEffect(L, -1);
		lua_pop(L, 1);
		return result;
	}

	// Declared before the factory, so the log also catches what the factory's constructor writes.
	LogCapture log;
	TestDisplay display;
	std::unique_ptr<Vyr::ShaderFactory> factory;
	lua_State* L;
};
