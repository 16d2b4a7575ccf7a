// Open builds the 26-entry table (the simulator's dummies in its place when the environment is the
// simulator), boxes the library object as the table's one upvalue and listens to the Runtime's
// frames, on which the answers of the workers and of the key-value store's observer run. The
// key-value functions are here; documents and records have files of their own.
#include "PluginICloud.h"

#include "PluginICloudRecords.h"
#include "PluginICloudValues.h"

#include "Account.h"
#include "Base64.h"
#include "KeyValueStore.h"
#include "TaskPool.h"

#include "orvane/OrvaneValue.h"

#include <cstring>

namespace
{

const char kLibraryMetatable[] = "plugins/iCloud/PluginICloud";
// The registry's key of the library's box, for the record methods, whose upvalue is their number.
const char kLibraryKey[] = "plugins/iCloud/library";

// The "type" and "isError" fields that KVSChanged writes into the event.
struct Reason
{
	const char* type;
	bool isError;
};

// Only quota and account changes count as errors; a number without a case is reported as "unknown"
// and not as an error.
Reason ReasonFor(int number)
{
	switch (number)
	{
	case Cloud::serverChange:
		return {"serverChange", false};
	case Cloud::initialSyncChange:
		return {"initialSync", false};
	case Cloud::quotaViolationChange:
		return {"quotaViolation", true};
	case Cloud::accountChange:
		return {"accountChange", true};
	default:
		return {"unknown", false};
	}
}

// system.getInfo(key) when it answers a string; the stack is left as it was.
std::string SystemInfo(lua_State* L, const char* key)
{
	const int top = lua_gettop(L);
	std::string answer;
	lua_getglobal(L, "system");
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "getInfo");
		if (lua_isfunction(L, -1))
		{
			lua_pushstring(L, key);
			if (OrvaneLuaDoCall(L, 1, 1) == 0 && lua_type(L, -1) == LUA_TSTRING)
			{
				size_t length = 0;
				const char* text = lua_tolstring(L, -1, &length);
				// Copied before the stack is cut back, since the bytes belong to the Lua string
				// lying on it.
				answer.assign(text, length);
			}
		}
	}
	lua_settop(L, top);
	return answer;
}

} // namespace

int PluginICloud::Open(lua_State* L)
{
	OrvaneLuaInitializeGCMetatable(L, kLibraryMetatable, Finalizer);
	luaL_Reg functions[] = {
		{"setKVSListener", setKVSListener},
		{"set", setValue},
		{"get", getValue},
		{"delete", deleteValue},
		{"identityToken", identityToken},
		{"synchronize", synchronize},
		{"table", tableRepresentation},
		{"docInit", docInit},
		{"docList", docList},
		{"docWrite", docWrite},
		{"docRead", docRead},
		{"docDelete", docDelete},
		{"docCheck", docCheck},
		{"docDownload", docDownload},
		{"docEvict", docEvict},
		{"docConflicts", docConflicts},
		{"docConflictData", docConflictData},
		{"docResolve", docResolve},
		{"recordAccountStatus", recordGetAccountStatus},
		{"recordCreate", recordCreate},
		{"recordFetch", recordFetch},
		{"recordFetchMultiple", recordFetchMultiple},
		{"recordFetchFile", recordFetchFile},
		{"recordQuery", recordQuery},
		{"recordDelete", recordDelete},
		{"recordCreateZone", recordCreateZone},
		{nullptr, nullptr},
	};
	if (SystemInfo(L, "environment") == "simulator")
	{
		for (luaL_Reg* entry = functions; entry->name != nullptr; ++entry)
		{
			// Only the functions are swapped. The names stay, so a game's calls in the simulator
			// return nil instead of failing on a missing field. The library, its store and the
			// frame listener are still set up below.
			entry->func = simulatorDummy;
		}
		OrvaneLuaWarning(L, "iCloud plugin would not work in Orvane Simulator.");
	}
	PluginICloudRecords::RegisterRecordClass(L);

	auto* library = new PluginICloud();
	library->fL = L;
	library->fWorkers = std::make_shared<Kit::TaskPool>(2);
	// The game's own store, as its data folder is its own: by the application's name.
	library->fStore = Cloud::KeyValueStore::shared(SystemInfo(L, "appName"));
	// From here the box owns the library, and Finalizer deletes it.
	OrvaneLuaPushUserdata(L, library, kLibraryMetatable);
	const int box = lua_gettop(L);
	lua_pushvalue(L, box);
	// FromRegistry finds the box under this key. The registry's reference also keeps the box from
	// being collected while the entry stands.
	lua_setfield(L, LUA_REGISTRYINDEX, kLibraryKey);

	// The frame listener holds the box, so the library lives as long as answers can arrive.
	OrvaneLuaPushRuntime(L);
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "addEventListener");
		// Puts the function below the Runtime table, which becomes the first of the three
		// arguments, as in Runtime:addEventListener("enterFrame", listener).
		lua_insert(L, -2);
		lua_pushstring(L, "enterFrame");
		lua_pushvalue(L, box);
		lua_pushcclosure(L, ProcessFrame, 1);
		OrvaneLuaDoCall(L, 3, 0);
	}
	else
	{
		// The value that is not a table must go, because luaL_openlib takes its upvalue from the
		// top of the stack, where the box has to be.
		lua_pop(L, 1);
	}

	// The module-opening call with the box as the one upvalue of every function.
	luaL_openlib(L, "plugin.iCloud", functions, 1);
	// luaL_openlib has popped the box and left the module's table on top.
	return 1;
}

// Observing ends first, then the answers are closed under their lock. A worker still busy shares
// the Answers object and may finish later; Queue then finds it closed and drops the result. The
// waiting answers are cleared because some hold a bare pointer to this library.
PluginICloud::~PluginICloud()
{
	if (fObserving && fStore)
	{
		fStore->stopObserving(fObserverToken);
	}
	{
		std::lock_guard lock(fAnswers->mutex);
		fAnswers->closed = true;
		fAnswers->queued.clear();
	}
}

int PluginICloud::Finalizer(lua_State* L)
{
	auto* library = static_cast<PluginICloud*>(OrvaneLuaToUserdata(L, 1));
	if (library == nullptr)
	{
		return 0;
	}
	// Releasing the reference takes the Lua state, so it happens here and before the delete, while
	// the field can still be read.
	if (library->fKVSListener != nullptr)
	{
		OrvaneLuaDeleteRef(L, library->fKVSListener);
	}
	delete library;
	return 0;
}

// Works only in closures that carry the box as their first upvalue: the module's functions and
// ProcessFrame. Other functions need FromRegistry.
PluginICloud* PluginICloud::ToLibrary(lua_State* L)
{
	return static_cast<PluginICloud*>(OrvaneLuaToUserdata(L, lua_upvalueindex(1)));
}

// A number counts as missing, although lua_tolstring would accept it, because the type is tested
// first. Copying by length keeps zero bytes inside the string.
std::optional<std::string> PluginICloud::StringField(lua_State* L, int table, const char* key)
{
	lua_getfield(L, table, key);
	std::optional<std::string> value;
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		size_t length = 0;
		const char* bytes = lua_tolstring(L, -1, &length);
		value = std::string(bytes, length);
	}
	lua_pop(L, 1);
	return value;
}

PluginICloud* PluginICloud::FromRegistry(lua_State* L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, kLibraryKey);
	auto* library = static_cast<PluginICloud*>(OrvaneLuaToUserdata(L, -1));
	// The pointer outlives the pop because the registry still holds the box.
	lua_pop(L, 1);
	return library;
}

// Both Run and the store's observer add their answers here, from their own threads. An empty
// answer is dropped, so work with nothing to report can return one; calling it in ProcessFrame
// would throw.
void PluginICloud::Queue(Answers& answers, Answer answer)
{
	std::lock_guard lock(answers.mutex);
	if (!answers.closed && answer)
	{
		answers.queued.push_back(std::move(answer));
	}
}

void PluginICloud::Post(Answer answer)
{
	Queue(*fAnswers, std::move(answer));
}

// The worker's task holds the shared answers and not the library, so it can end after the library
// is gone. The work finishes before Queue takes the lock, so slow work does not hold up the frame.
void PluginICloud::Run(std::function<Answer()> work)
{
	const std::shared_ptr<Answers> answers = fAnswers;
	fWorkers->post([answers, work = std::move(work)]
		{ Queue(*answers, work()); });
}

int PluginICloud::ProcessFrame(lua_State* L)
{
	PluginICloud* library = ToLibrary(L);
	std::vector<Answer> due;
	{
		std::lock_guard lock(library->fAnswers->mutex);
		// The answers are taken out under the lock but run without it. One that posts another
		// would otherwise block on the same mutex; as it is, the new answer waits for the next
		// frame.
		due.swap(library->fAnswers->queued);
	}
	for (const Answer& answer : due)
	{
		const int top = lua_gettop(L);
		answer(library->fL);
		lua_settop(L, top);
	}
	return 0;
}

int PluginICloud::simulatorDummy(lua_State* L)
{
	lua_pushnil(L);
	return 1;
}

// The listener is looked up at delivery, so a change queued earlier goes to the listener set by
// then, or nowhere if it was removed. Null keys leave the "keys" field out, while an empty list
// gives an empty table.
void PluginICloud::KVSChanged(lua_State* L, PluginICloud& library, int reason, const std::vector<std::string>* keys)
{
	if (library.fKVSListener == nullptr)
	{
		return;
	}
	const Reason found = ReasonFor(reason);
	OrvaneLuaNewEvent(L, "iCloudKVSEvent");
	lua_pushstring(L, found.type);
	lua_setfield(L, -2, "type");
	lua_pushboolean(L, found.isError);
	lua_setfield(L, -2, "isError");
	if (keys != nullptr)
	{
		lua_createtable(L, static_cast<int>(keys->size()), 0);
		int i = 1;
		for (const std::string& key : *keys)
		{
			lua_pushlstring(L, key.data(), key.size());
			lua_rawseti(L, -2, i++);
		}
		lua_setfield(L, -2, "keys");
	}
	OrvaneLuaDispatchEvent(L, library.fKVSListener, 0);
}

// Replaces the previous listener; an argument that is no listener, such as nil, just removes it.
// The store is observed from the first call on and only once, and stays observed without a
// listener, when KVSChanged returns at once.
int PluginICloud::setKVSListener(lua_State* L)
{
	PluginICloud* library = ToLibrary(L);
	if (library->fKVSListener != nullptr)
	{
		OrvaneLuaDeleteRef(L, library->fKVSListener);
		library->fKVSListener = nullptr;
	}
	if (OrvaneLuaIsListener(L, 1, "iCloudKVSEvent"))
	{
		library->fKVSListener = OrvaneLuaNewRef(L, 1);
	}
	if (!library->fObserving)
	{
		library->fObserving = true;
		// The store calls from whatever thread delivers the change, perhaps while the library goes
		// away: it reaches only the answers, which outlive the library and run at its next frame.
		const std::shared_ptr<Answers> answers = library->fAnswers;
		library->fObserverToken = library->fStore->observe([answers, library](const std::optional<Cloud::KeyValueChange>& change)
			{
				if (!change)
				{
					return;
				}
				// A change that gives no reason is reported as a server change.
				const int reason = change->reason.value_or(Cloud::serverChange);
				const auto keys = change->keys;
				// The reason and keys are captured by value, since the change is only borrowed for
				// this call. The library pointer is used only when the answer runs, and the
				// destructor empties the queue before the object goes.
				Queue(*answers, [library, reason, keys](lua_State* L)
					{ KVSChanged(L, *library, reason, keys ? &*keys : nullptr); }); });
	}
	return 0;
}

int PluginICloud::setValue(lua_State* L)
{
	// Tests the exact type, because lua_isstring would also accept a number as key.
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		OrvaneLuaWarning(L, "iCloud.set() - first parameter (key) must be a string");
		return 0;
	}
	const std::string key = lua_tostring(L, 1);
	std::optional<nlohmann::json> value;
	switch (lua_type(L, 2))
	{
	case LUA_TNUMBER:
	{
		OrvaneValue* number = OrvaneValueNewNumber(lua_tonumber(L, 2));
		value = PluginICloudValues::ToTyped(number);
		OrvaneValueRelease(number);
		break;
	}
	case LUA_TSTRING:
	{
		size_t length = 0;
		const char* bytes = lua_tolstring(L, 2, &length);
		OrvaneValue* text = OrvaneValueNewString(bytes, length);
		value = PluginICloudValues::ToTyped(text);
		OrvaneValueRelease(text);
		break;
	}
	// When no dictionary can be made from the table, the value stays empty and nothing is stored.
	case LUA_TTABLE:
	{
		OrvaneValue* dictionary = OrvaneLuaCreateDictionary(L, 2);
		if (dictionary != nullptr)
		{
			value = PluginICloudValues::ToTyped(dictionary);
			OrvaneValueRelease(dictionary);
		}
		break;
	}
	// Nil and booleans end here too: setting nil warns and leaves the stored value alone, and
	// removing a key is left to delete.
	default:
		OrvaneLuaWarning(L, "iCloud.set() - second parameter (value) must be a number, a string or table with string field names");
		return 0;
	}
	if (value)
	{
		ToLibrary(L)->fStore->set(key, *value);
	}
	return 0;
}

namespace
{

// Returns how many values were pushed. On 0 the stack is unchanged and the callers push nil
// themselves.
int PushTyped(lua_State* L, const nlohmann::json& typed)
{
	OrvaneValue* value = PluginICloudValues::FromTyped(typed);
	const int pushed = value != nullptr ? OrvaneLuaPushValue(L, value) : 0;
	OrvaneValueRelease(value);
	return pushed;
}

} // namespace

int PluginICloud::getValue(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		OrvaneLuaWarning(L, "iCloud.get() - first parameter (key) must be a string");
		return 0;
	}
	const auto value = ToLibrary(L)->fStore->get(lua_tostring(L, 1));
	// A key without a value and a value that cannot be pushed both give nil; a key of the wrong
	// type returned no value at all above.
	if (!value || PushTyped(L, *value) == 0)
	{
		lua_pushnil(L);
	}
	return 1;
}

int PluginICloud::deleteValue(lua_State* L)
{
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		OrvaneLuaWarning(L, "iCloud.delete() - first parameter (key) must be a string");
		return 0;
	}
	ToLibrary(L)->fStore->remove(lua_tostring(L, 1));
	return 0;
}

// Nil means that no user is signed in. Otherwise the token is encoded as Base64, so the game gets
// printable text.
int PluginICloud::identityToken(lua_State* L)
{
	const auto user = Cloud::Account::currentUser();
	if (!user)
	{
		lua_pushnil(L);
		return 1;
	}
	const std::string token = Cloud::base64Encode(Cloud::Account::identityToken(*user));
	lua_pushlstring(L, token.data(), token.size());
	return 1;
}

// Runs within the call and not on a worker, so the store's result is returned directly.
int PluginICloud::synchronize(lua_State* L)
{
	lua_pushboolean(L, ToLibrary(L)->fStore->synchronize());
	return 1;
}

int PluginICloud::tableRepresentation(lua_State* L)
{
	nlohmann::json dictionary = nlohmann::json::object();
	for (const auto& [key, value] : ToLibrary(L)->fStore->dictionary())
	{
		dictionary[key] = value;
	}
	// The stored values are already in the typed form that getValue hands to PushTyped, so only
	// the whole needs wrapping. The doubled braces make a JSON object with the one member
	// "dictionary", not an array.
	if (PushTyped(L, {{"dictionary", dictionary}}) == 0)
	{
		lua_pushnil(L);
	}
	return 1;
}

// Lua's require looks for this name when asked for "plugin.iCloud", with the dot turned into an
// underscore.
int luaopen_plugin_iCloud(lua_State* L)
{
	return PluginICloud::Open(L);
}
