// The "plugin.iCloud" module: the key-value store, the container's documents and the cloud
// records, over the cloud layer (platform/kits/cloud). Its functions are static members that take
// the Lua state; the library object is the one upvalue they share. Work that touches files or the
// network runs on the library's workers, and its answer is dispatched on the main thread at the
// next frame (a Runtime "enterFrame" listener drains the answers).
#pragma once

#include "orvane/OrvaneLua.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Kit
{
class TaskPool;
}

namespace Cloud
{
class KeyValueStore;
}

class PluginICloud
{
public:
	// Runs on the main thread with the library's Lua state.
	using Answer = std::function<void(lua_State* L)>;

	static int Open(lua_State* L);
	static int Finalizer(lua_State* L);
	static PluginICloud* ToLibrary(lua_State* L);
	// The library of the state, from any function.
	static PluginICloud* FromRegistry(lua_State* L);

	// Key-value store.
	static int setKVSListener(lua_State* L);
	static int setValue(lua_State* L);
	static int getValue(lua_State* L);
	static int deleteValue(lua_State* L);
	static int identityToken(lua_State* L);
	static int synchronize(lua_State* L);
	static int tableRepresentation(lua_State* L);

	// Documents.
	static int docInit(lua_State* L);
	static int docList(lua_State* L);
	static int docWrite(lua_State* L);
	static int docRead(lua_State* L);
	static int docDelete(lua_State* L);
	static int docCheck(lua_State* L);
	static int docDownload(lua_State* L);
	static int docEvict(lua_State* L);
	static int docConflicts(lua_State* L);
	static int docConflictData(lua_State* L);
	static int docResolve(lua_State* L);

	// Records.
	static int recordGetAccountStatus(lua_State* L);
	static int recordCreate(lua_State* L);
	static int recordFetch(lua_State* L);
	static int recordFetchMultiple(lua_State* L);
	static int recordFetchFile(lua_State* L);
	static int recordQuery(lua_State* L);
	static int recordDelete(lua_State* L);
	static int recordCreateZone(lua_State* L);

	static int simulatorDummy(lua_State* L);

	// The string field of the table at index, when it is a string.
	static std::optional<std::string> StringField(lua_State* L, int table, const char* key);

	// Runs `work` on a worker; the answer it gives runs on the main thread.
	void Run(std::function<Answer()> work);
	// From any thread: the answer runs on the main thread at the next frame.
	void Post(Answer answer);

	~PluginICloud();

private:
	struct Answers
	{
		std::mutex mutex;
		std::vector<Answer> queued;
		bool closed = false;
	};

	static void Queue(Answers& answers, Answer answer);
	static int ProcessFrame(lua_State* L);
	static void KVSChanged(lua_State* L, PluginICloud& library, int reason, const std::vector<std::string>* keys);

	lua_State* fL = nullptr;
	OrvaneLuaRef fKVSListener = nullptr;
	bool fObserving = false;
	int fObserverToken = 0;
	std::shared_ptr<Cloud::KeyValueStore> fStore;
	const std::shared_ptr<Answers> fAnswers = std::make_shared<Answers>();
	std::shared_ptr<Kit::TaskPool> fWorkers;
};

extern "C" ORVANE_EXPORT int luaopen_plugin_iCloud(lua_State* L);
