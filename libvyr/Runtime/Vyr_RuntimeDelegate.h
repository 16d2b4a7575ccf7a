// Vyr::MRuntimeDelegate: the host's hooks, called by the runtime at fixed points of
// loading, suspending and destruction. Every hook does nothing unless overridden.
#pragma once

struct lua_State;

namespace Vyr
{

class Runtime;

class MRuntimeDelegate
{
public:
	virtual void DidInitLuaLibraries(const Runtime& sender) const {}
	// False ends loading before the main chunk is queued.
	virtual bool ShouldLoadMain(const Runtime& sender) const { return true; }
	virtual void WillLoadMain(const Runtime& sender) const {}
	virtual void DidLoadMain(const Runtime& sender) const {}
	// application.content of config.lua is on top of the stack.
	virtual void InitializeConfig(const Runtime& sender, lua_State* L) const {}
	virtual void DidLoadConfig(const Runtime& sender, lua_State* L) const {}
	virtual void DidInitializeDisplay(const Runtime& sender, lua_State* L) const {}
	virtual void WillSuspend(const Runtime& sender) const {}
	virtual void DidSuspend(const Runtime& sender) const {}
	virtual void WillResume(const Runtime& sender) const {}
	virtual void DidResume(const Runtime& sender) const {}
	virtual void WillDestroy(const Runtime& sender) const {}
	virtual ~MRuntimeDelegate() = default;
};

} // namespace Vyr
