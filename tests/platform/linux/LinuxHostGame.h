// A game in a temporary folder run by a runtime on the Linux platform, whose main.lua
// records what Runtime hears in the global table "heard", one line per event.
#pragma once

#include "linux/Vyr_LinuxFramePacer.h"
#include "linux/Vyr_LinuxPlatform.h"
#include "Platform/Vyr_PlatformSurface.h"
#include "Runtime/Vyr_Runtime.h"
#include "Runtime/Vyr_RuntimeDelegate.h"
#include "support/TemporaryFolder.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace VyrTest
{

// A window of the content's size unless the test sets another.
class SizedSurface : public Vyr::PlatformSurface
{
public:
	explicit SizedSurface(const int* size) :
		fSize(size)
	{
	}
	void SetCurrent() override {}
	void Flush() override {}
	int32_t Width() const override { return fSize[0]; }
	int32_t Height() const override { return fSize[1]; }

private:
	const int* fSize;
};

class LinuxHostGame
{
public:
	// Lines: "touch began 10,20 from 10,20", "tap 2 5,6", "key down a shift", "character A", ...
	static constexpr const char* kRecorder = R"(
heard = {}
local function add(...) heard[#heard + 1] = table.concat({ ... }, " ") end
local function at(x, y) return string.format("%d,%d", x, y) end
Runtime:addEventListener("touch", function(e) add("touch", e.phase, at(e.x, e.y), "from", at(e.xStart, e.yStart)) end)
Runtime:addEventListener("drag", function(e) add("drag", at(e.x, e.y)) end)
Runtime:addEventListener("tap", function(e) add("tap", e.numTaps, at(e.x, e.y)) end)
Runtime:addEventListener("key", function(e)
	add("key", e.phase, e.keyName .. (e.isShiftDown and " shift" or ""), e.descriptor)
end)
Runtime:addEventListener("character", function(e) add("character", e.character) end)
Runtime:addEventListener("resize", function() add("resize") end)
Runtime:addEventListener("system", function(e) add("system", e.type) end)
Runtime:addEventListener("enterFrame", function() frames = (frames or 0) + 1 end)
)";

	explicit LinuxHostGame(const std::string& extra = "")
	{
		fFolder = MakeTemporaryFolder("vyr-linux-host").string();
		std::ofstream(fFolder + "/main.lua") << kRecorder << extra;
		std::ofstream(fFolder + "/config.lua") << "application = { content = { width = 320, height = 480 } }";
		platform.SetResourceDirectory(fFolder.c_str());
		platform.SetWindowSurfaceFactory([this]
			{ return new SizedSurface(fSize); });
		platform.SetFramePacer(&pacer);
	}
	~LinuxHostGame()
	{
		runtime.reset();
		std::filesystem::remove_all(fFolder);
	}

	// Loads the game and runs its first frame, which runs main.
	void Start()
	{
		runtime = std::make_unique<Vyr::Runtime>(platform);
		runtime->SetDelegate(&fDelegate);
		if (beforeLoad)
		{
			beforeLoad(*runtime);
		}
		runtime->SetProperty(Vyr::Runtime::kLoadFromFilesProperty, true);
		Vyr::Runtime::LoadParameters parameters;
		parameters.options = Vyr::Runtime::kNoAudioPlayerOption;
		ASSERT_EQ(0, runtime->LoadApplication(parameters));
		runtime->BeginRunLoop();
	}

	// The lines heard since the last call.
	std::vector<std::string> Heard()
	{
		lua_State* L = runtime->L();
		std::vector<std::string> lines;
		lua_getglobal(L, "heard");
		for (int i = 1; i <= int(lua_objlen(L, -1)); ++i)
		{
			lua_rawgeti(L, -1, i);
			lines.push_back(lua_tostring(L, -1));
			lua_pop(L, 1);
		}
		lua_pop(L, 1);
		luaL_dostring(L, "heard = {}");
		return lines;
	}

	void SetWindowSize(int width, int height)
	{
		fSize[0] = width;
		fSize[1] = height;
	}

	int Frames()
	{
		lua_State* L = runtime->L();
		lua_getglobal(L, "frames");
		int frames = int(lua_tointeger(L, -1));
		lua_pop(L, 1);
		return frames;
	}

	// Called with the new runtime before it loads the game.
	std::function<void(Vyr::Runtime&)> beforeLoad;
	Vyr::LinuxFramePacer pacer;
	Vyr::LinuxPlatform platform;
	std::unique_ptr<Vyr::Runtime> runtime;

private:
	Vyr::MRuntimeDelegate fDelegate;
	std::string fFolder;
	int fSize[2] = {320, 480};
};

} // namespace VyrTest
