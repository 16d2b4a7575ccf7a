// What a benchmark needs to run a game on a runtime of its own with the OpenGL ES back end:
// no frame callback, a delegate that loads main.lua, and the renderer factory.
#pragma once

#include "Renderer/GL/Vyr_GLRenderer.h"
#include "Runtime/Vyr_RuntimeDelegate.h"
#include "Lua/Vyr_RuntimeInterfaces.h"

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

} // namespace VyrBench
