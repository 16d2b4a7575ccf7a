// A small game in a temporary folder, loaded from files by a runtime on the test platform
// (or a test's own platform derived from it), with the engine log captured line by line.
#pragma once

#include "TestPlatform.h"
#include "support/TemporaryFolder.h"

#include "Display/Scene/Vyr_Display.h"
#include "Core/Vyr_Log.h"
#include "Lua/Vyr_LuaContext.h"
#include "Runtime/Vyr_Runtime.h"
#include "Runtime/Vyr_RuntimeDelegate.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace VyrTest
{

class CountingDelegate : public Vyr::MRuntimeDelegate
{
public:
	bool ShouldLoadMain(const Vyr::Runtime&) const override { return shouldLoadMain; }
	void WillLoadMain(const Vyr::Runtime&) const override { ++willLoadMain; }
	void DidLoadMain(const Vyr::Runtime&) const override { ++didLoadMain; }

	bool shouldLoadMain = true;
	mutable int willLoadMain = 0;
	mutable int didLoadMain = 0;
};

template <class Platform>
class BasicGame
{
public:
	explicit BasicGame(std::initializer_list<std::pair<std::string, std::string>> files)
	{
		for (const auto& [name, text] : files)
		{
			std::ofstream(fFolder.PathFor(name)) << text;
		}
		Vyr_LogSetSink(&BasicGame::Capture, this);
		platform = std::make_unique<Platform>(fFolder.Path());
		runtime = std::make_unique<Vyr::Runtime>(*platform);
		runtime->SetDelegate(&delegate);
		runtime->SetProperty(Vyr::Runtime::kLoadFromFilesProperty, true);
	}
	~BasicGame()
	{
		runtime.reset();
		platform.reset();
		Vyr_LogSetSink(nullptr, nullptr);
	}

	int Load(int width = -1, int height = -1)
	{
		Vyr::Runtime::LoadParameters parameters;
		parameters.options = Vyr::Runtime::kNoAudioPlayerOption;
		parameters.contentWidth = width;
		parameters.contentHeight = height;
		return runtime->LoadApplication(parameters);
	}

	// Loads and runs the given number of frames (the first one runs main).
	void Run(int frames)
	{
		ASSERT_EQ(0, Load());
		runtime->SetProperty(Vyr::Runtime::kNoInitialFrameProperty, true);
		runtime->BeginRunLoop();
		for (int i = 0; i < frames; ++i)
		{
			Frame();
		}
	}

	void Frame() { (*runtime)(); }

	lua_State* L() const { return runtime->L(); }
	const std::string& Folder() const { return fFolder.Path(); }

	// The value of a global as text ("nil" when unset).
	std::string Global(const char* name) const
	{
		lua_getglobal(L(), name);
		std::string text = lua_isnil(L(), -1) ? "nil" : (lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "?");
		lua_pop(L(), 1);
		return text;
	}

	// Runs a chunk in the game's state and answers the global "result" as text.
	std::string Eval(const std::string& chunk)
	{
		if (luaL_dostring(L(), chunk.c_str()) != 0)
		{
			std::string error = lua_tostring(L(), -1);
			lua_pop(L(), 1);
			return "error: " + error;
		}
		return Global("result");
	}

	int CountLogLines(const std::string& part) const
	{
		int count = 0;
		for (const std::string& line : log)
		{
			count += line.find(part) != std::string::npos ? 1 : 0;
		}
		return count;
	}

	std::unique_ptr<Platform> platform;
	std::unique_ptr<Vyr::Runtime> runtime;
	CountingDelegate delegate;
	std::vector<std::string> log;

private:
	static void Capture(void* userData, Vyr_LogOutputMode, const char* text)
	{
		static_cast<BasicGame*>(userData)->log.push_back(text);
	}

	// Last, so that it goes after the runtime.
	TemporaryFolder fFolder{"vyr-runtime"};
};

using Game = BasicGame<TestPlatform>;

} // namespace VyrTest
