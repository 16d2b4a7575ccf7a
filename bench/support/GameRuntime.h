// What a benchmark needs to run a game on a runtime of its own with the OpenGL ES back end:
// no frame callback, a delegate that loads main.lua, and the renderer factory.
#pragma once

#include "Display/Scene/Vyr_Display.h"
#include "Renderer/GL/Vyr_GLRenderer.h"
#include "Runtime/Vyr_Runtime.h"
#include "Runtime/Vyr_RuntimeDelegate.h"
#include "Lua/Vyr_RuntimeInterfaces.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "linux/Vyr_LinuxPlatform.h"

#include <string>

namespace VyrBench
{

class NoFrames : public Vyr::MCallback
{
public:
	void operator()() override {}
};

class LoadingDelegate : public Vyr::MRuntimeDelegate
{
public:
	bool ShouldLoadMain(const Vyr::Runtime&) const override { return true; }
};

inline Vyr::Renderer* MakeGLRenderer(Vyr_Allocator* allocator, const char*, void*)
{
	return new Vyr::GLRenderer(allocator);
}

// The game in folder on a runtime of the Linux platform, drawing into the headless host.
class HeadlessGame
{
public:
	HeadlessGame(Vyr::EGLHost& host, const std::string& folder) :
		runtime(PlatformFor(platform, host, folder), &noFrames)
	{
		runtime.SetDelegate(&delegate);
		runtime.GetDisplay().SetRendererFactory(&MakeGLRenderer);
		runtime.SetProperty(Vyr::Runtime::kLoadFromFilesProperty, true);
	}

	// True when main.lua was queued.
	bool Load() { return runtime.LoadApplication(Vyr::Runtime::LoadParameters()) == Vyr::Runtime::kMainQueued; }

	Vyr::LinuxPlatform platform;
	NoFrames noFrames;
	LoadingDelegate delegate;
	Vyr::Runtime runtime;

private:
	static Vyr::LinuxPlatform& PlatformFor(Vyr::LinuxPlatform& platform, Vyr::EGLHost& host, const std::string& folder)
	{
		platform.SetResourceDirectory(folder.c_str());
		platform.SetScreenHost(&host, 1);
		return platform;
	}
};

} // namespace VyrBench
