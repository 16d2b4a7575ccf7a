// A runtime on the test platform whose screen is a surface of settable size and
// orientation, drawing into a recording renderer; the game's files live in a temporary
// folder and the engine log is captured line by line.
#pragma once

#include "../Runtime/TestPlatform.h"
#include "support/TemporaryFolder.h"

#include "Display/Scene/Vyr_Display.h"
#include "Platform/Vyr_PlatformSurface.h"
#include "Display/Scene/Vyr_Scene.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Core/Vyr_Log.h"
#include "Renderer/Recording/Vyr_RecordingRenderer.h"
#include "Runtime/Vyr_Runtime.h"
#include "Runtime/Vyr_RuntimeDelegate.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace VyrTest
{

// Poses as a phone or a tablet: pixel size, upright size and orientation as given.
class TestSurface : public Vyr::PlatformSurface
{
public:
	TestSurface(int width, int height, int orientation) :
		fWidth(width),
		fHeight(height),
		fOrientation(orientation)
	{
	}

	void SetCurrent() override {}
	void Flush() override { ++flushes; }
	int32_t Width() const override { return fWidth; }
	int32_t Height() const override { return fHeight; }
	int GetOrientation() const override { return fOrientation; }

	int flushes = 0;

private:
	int fWidth;
	int fHeight;
	int fOrientation;
};

// The screen is a TestSurface unless the test makes its own.
class SurfacePlatform : public TestPlatform
{
public:
	SurfacePlatform(std::string folder, int width, int height, int orientation,
		std::function<Vyr::PlatformSurface*()> makeSurface) :
		TestPlatform(std::move(folder)),
		fWidth(width),
		fHeight(height),
		fOrientation(orientation),
		fMakeSurface(std::move(makeSurface))
	{
	}

	Vyr::PlatformSurface* CreateScreenSurface() override
	{
		if (fMakeSurface)
		{
			return fMakeSurface();
		}
		surface = new TestSurface(fWidth, fHeight, fOrientation);
		return surface;
	}
	Vyr::PlatformBitmap* CreateBitmap(const char* path, bool isMask) override
	{
		return makeBitmap && path ? makeBitmap(path, isMask) : nullptr;
	}

	TestSurface* surface = nullptr;
	// Decodes image files for tests that show images; without it no file gives a bitmap.
	std::function<Vyr::PlatformBitmap*(const char* path, bool isMask)> makeBitmap;

private:
	int fWidth;
	int fHeight;
	int fOrientation;
	std::function<Vyr::PlatformSurface*()> fMakeSurface;
};

class LoadingDelegate : public Vyr::MRuntimeDelegate
{
public:
	bool ShouldLoadMain(const Vyr::Runtime&) const override { return true; }
};

struct Screen
{
	int width = 320;
	int height = 480;
	int surfaceOrientation = 1;
	int launchOrientation = 1;
	std::function<Vyr::PlatformSurface*()> makeSurface;
};

class DisplayGame
{
public:
	explicit DisplayGame(const std::string& config, Screen screen = Screen(),
		Vyr::Display::RendererFactory factory = &DisplayGame::MakeRecordingRenderer)
	{
		std::ofstream(fFolder.PathFor("main.lua")) << "";
		if (!config.empty())
		{
			std::ofstream(fFolder.PathFor("config.lua")) << config;
		}
		Vyr_LogSetSink(&DisplayGame::Capture, this);
		platform = std::make_unique<SurfacePlatform>(
			fFolder.Path(), screen.width, screen.height, screen.surfaceOrientation, screen.makeSurface);
		runtime = std::make_unique<Vyr::Runtime>(*platform);
		runtime->SetDelegate(&fDelegate);
		runtime->SetProperty(Vyr::Runtime::kLoadFromFilesProperty, true);
		display().SetRendererFactory(factory);
		Vyr::Runtime::LoadParameters parameters;
		parameters.options = Vyr::Runtime::kNoAudioPlayerOption;
		parameters.orientation = uint32_t(screen.launchOrientation);
		loadResult = runtime->LoadApplication(parameters);
	}

	~DisplayGame()
	{
		runtime.reset();
		platform.reset();
		Vyr_LogSetSink(nullptr, nullptr);
	}

	static Vyr::Renderer* MakeRecordingRenderer(Vyr_Allocator* allocator, const char*, void*)
	{
		return new Vyr::RecordingRenderer(allocator);
	}

	Vyr::Display& display() const { return runtime->GetDisplay(); }
	Vyr::StageObject& stage() const { return display().GetStage(); }
	Vyr::RecordingRenderer& renderer() const { return *static_cast<Vyr::RecordingRenderer*>(display().GetRenderer()); }
	Vyr_Allocator* allocator() const { return runtime->GetAllocator(); }
	lua_State* L() const { return runtime->L(); }
	// Where the game's files are.
	std::string PathFor(const std::string& name) const { return fFolder.PathFor(name); }

	// One render pass; answers how many commands it replayed (0 when nothing was drawn).
	int RenderFrame()
	{
		display().Render();
		int executions = renderer().Front().GetExecuteCount() + renderer().Back().GetExecuteCount();
		if (executions == fExecutions)
		{
			return 0;
		}
		fExecutions = executions;
		return renderer().Front().GetExecutedCommands().Length();
	}

	// Runs the chunk in the game's state; answers its error text, empty on success.
	std::string Run(const char* chunk) const
	{
		if (luaL_dostring(L(), chunk) == 0)
		{
			return std::string();
		}
		std::string message = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "?";
		lua_pop(L(), 1);
		return message;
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

	std::unique_ptr<SurfacePlatform> platform;
	std::unique_ptr<Vyr::Runtime> runtime;
	std::vector<std::string> log;
	int loadResult = -1;

private:
	static void Capture(void* userData, Vyr_LogOutputMode, const char* text)
	{
		static_cast<DisplayGame*>(userData)->log.push_back(text);
	}

	LoadingDelegate fDelegate;
	TemporaryFolder fFolder{"vyr-display"};
	int fExecutions = 0;
};

} // namespace VyrTest
