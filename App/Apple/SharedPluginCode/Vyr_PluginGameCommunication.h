// Vyr::PluginGameCommunication: the object behind one opened bridge library. It owns the listener
// reference that the bridge delegate sends the menus' messages to.
#pragma once

struct lua_State;
struct OrvaneLuaRefRecord;
typedef struct OrvaneLuaRefRecord* OrvaneLuaRef;

namespace Vyr
{

class PluginGameCommunication
{
public:
	// The registry name of the library object's collectable metatable.
	static constexpr const char* kMetatableName = "App/Apple/SharedPluginCode/PluginGameCommunication";

	static int Open(lua_State* L);
	static PluginGameCommunication* ToLibrary(lua_State* L);
	static int Finalizer(lua_State* L);

	// Stores the listener when none is held; true when it did.
	bool Initialize(OrvaneLuaRef listener);
	// Forgets the listener; its owner releases the reference.
	void Clear() { fListener = nullptr; }
	OrvaneLuaRef GetListener() const { return fListener; }

private:
	OrvaneLuaRef fListener = nullptr;
};

} // namespace Vyr
