// Vyr::LuaContext: the runtime's Lua state. It makes the state with the engine allocator,
// records how the glue finds the runtime, opens the libraries and runs the start-up chunk.
#pragma once

#include "Core/Vyr_AliveMarker.h"
#include "Core/Vyr_Allocator.h"

struct lua_State;

namespace Vyr
{

class LuaContext;
class MPlatform;
class MLuaHost;
class MRuntime;

// A weak hold on a Lua state: the state may be used only while the marker is alive.
struct LuaStateHandle
{
	AliveMarker marker;
	lua_State* state;

	lua_State* Get() const { return marker.IsAlive() ? state : nullptr; }
};

class LuaContext
{
public:
	// Null when the state cannot be made.
	// The runtime, when there is one, is recorded for GetRuntime and serves as the host.
	static LuaContext* New(Vyr_Allocator* allocator, MPlatform& platform, MRuntime* runtime, MLuaHost* host);
	// Closes the state and marks every weak handle dead. Null is ignored.
	static void Delete(LuaContext* context);

	// The fields recorded with the state; null (or none) for a state the engine did not make.
	static Vyr_Allocator* GetAllocator(lua_State* L);
	static MPlatform* GetPlatform(lua_State* L);
	static MRuntime* GetRuntime(lua_State* L);
	static MLuaHost* GetHost(lua_State* L);
	static LuaContext* GetContext(lua_State* L);

	// Opens the libraries and the built-in modules and runs the start-up chunk.
	void Initialize(MPlatform& platform, MLuaHost* host);
	void Collect();
	// The engine's own file call: errors are reported, the status returned.
	int DoFile(const char* path, int narg, int nresults);

	lua_State* L() const { return fState.state; }
	const LuaStateHandle& GetWeakStateHandle() const { return fState; }

	// The Lua function that last wrote a display property and its chunk name, so that the
	// next write from it compares one pointer. The writer of the display table keeps the
	// function alive (in the registry) while it is named here.
	struct LastWriter
	{
		const void* function = nullptr;
		const char* name = nullptr;
	};
	LastWriter& GetLastWriter() { return fLastWriter; }
	const LastWriter& GetLastWriter() const { return fLastWriter; }

private:
	LuaContext(lua_State* L);
	~LuaContext();
	LuaContext(const LuaContext&) = delete;
	LuaContext& operator=(const LuaContext&) = delete;

	void SetPackagePaths(MPlatform& platform);
	void OpenBaseLibraries();
	void RunStartupChunk();

	LuaStateHandle fState;
	LastWriter fLastWriter;
};

} // namespace Vyr
