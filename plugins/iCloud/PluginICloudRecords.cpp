// The record functions and the record object. Parameters are read and checked on the main
// thread; each network call runs on a worker over the container's database (RecordContainer) and
// answers with an "iCloudRecordEvent" on the main thread. The asset fetch reports to its own
// listener with "iCloudFileEvent" events, and its listener is freed after the last one.
#include "PluginICloud.h"
#include "PluginICloudRecords.h"

#include "AtomicFile.h"
#include "Container.h"
#include "RecordDatabase.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace PluginICloudRecords
{

// Moves records between Lua and the typed values of the record database, and runs the record
// calls. GetRecordValue and PushRecordValue translate single values, while Luna wraps a
// PluginCKRecord as a Lua object whose methods read or change a local copy. The record* functions
// check their parameters, take listener references, and hand a lambda to the library's Run; the
// lambda it returns builds the event, dispatches it and frees the references. RegisterRecordClass
// has to run before the first record is pushed, because the object's type check and its cleanup
// both hang on that metatable.
const char PluginCKRecord::kClassName[] = "CloudKitRecord";

namespace
{

// The small binding of a native class to a Lua table of methods: the holder sits boxed at index
// 0, and each method is a closure of `thunk` over its number.
template <class T>
struct Luna
{
	using Method = int (*)(lua_State*, T&);

	// Entry point of each object method. The object table stays at index 1 and the script's
	// arguments start at 2, so methods must be called with a colon: record.get("name") puts a
	// string at index 1 and ends in a type error.
	static int thunk(lua_State* L)
	{
		const int number = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
		if (!lua_istable(L, 1))
		{
			return luaL_typerror(L, 1, T::kClassName);
		}
		lua_rawgeti(L, 1, 0);
		// The metatable check proves that the box came from push before its pointer is used.
		// Popping it is harmless, since the object table at index 1 still refers to it.
		T** box = static_cast<T**>(luaL_checkudata(L, -1, T::kClassName));
		lua_pop(L, 1);
		return methods()[number](L, **box);
	}

	// The box is the sole owner of the native object, so collecting the box deletes it. Worker
	// lambdas therefore must not hold a pointer into the object; save copies the record for that
	// reason.
	static int gc_obj(lua_State* L)
	{
		T** box = static_cast<T**>(luaL_checkudata(L, 1, T::kClassName));
		delete *box;
		*box = nullptr;
		return 0;
	}

	static const Method* methods()
	{
		// The order must match names in push, because a closure carries only a position: "set" is
		// number 2 there, and entry 2 here is T::set. A new method needs an entry in both lists
		// and a higher loop count in push.
		static const Method list[] = {T::save, T::get, T::set, T::table, T::metadata};
		return list;
	}

	// Takes ownership of the object and leaves the new table on top of the stack.
	static void push(lua_State* L, T* object)
	{
		static const char* const names[] = {"save", "get", "set", "table", "metadata"};
		lua_createtable(L, 1, 5);
		T** box = static_cast<T**>(lua_newuserdata(L, sizeof(T*)));
		*box = object;
		// The metatable goes on only after the pointer is stored, so the collector can never run
		// gc_obj on an unset box.
		luaL_getmetatable(L, T::kClassName);
		lua_setmetatable(L, -2);
		lua_rawseti(L, -2, 0);
		for (int i = 0; i < 5; ++i)
		{
			lua_pushinteger(L, i);
			lua_pushcclosure(L, thunk, 1);
			lua_setfield(L, -2, names[i]);
		}
	}
};

using RecordBinding = Luna<PluginCKRecord>;

// Accepts real numbers only; a numeric string such as "12" counts as missing.
std::optional<double> NumberField(lua_State* L, int table, const char* key)
{
	lua_getfield(L, table, key);
	std::optional<double> value;
	if (lua_type(L, -1) == LUA_TNUMBER)
	{
		value = lua_tonumber(L, -1);
	}
	lua_pop(L, 1);
	return value;
}

std::string StringFieldOr(lua_State* L, int table, const char* key)
{
	return PluginICloud::StringField(L, table, key).value_or("");
}

// Turns a relative index into a fixed one, because each push moves what -1 refers to. With five
// values on the stack, -1 becomes 5. Pseudo-indices such as the registry's are left as they are.
int Absolute(lua_State* L, int index)
{
	return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

} // namespace

// The zone name decides: without it the result is empty even if zoneOwner is given. Without an
// owner the ZoneID keeps its default one.
std::optional<Cloud::ZoneID> NewZoneID(lua_State* L, int table)
{
	const auto name = PluginICloud::StringField(L, table, "zoneName");
	if (!name || name->empty())
	{
		return std::nullopt;
	}
	Cloud::ZoneID zone;
	zone.zoneName = *name;
	if (const auto owner = PluginICloud::StringField(L, table, "zoneOwner"); owner && !owner->empty())
	{
		zone.ownerName = *owner;
	}
	return zone;
}

// Only the record name is required; a missing zone becomes a default ZoneID.
std::optional<Cloud::TypedRecordID> NewRecordID(lua_State* L, int table)
{
	const auto name = PluginICloud::StringField(L, table, "recordName");
	if (!name || name->empty())
	{
		return std::nullopt;
	}
	return Cloud::TypedRecordID{*name, NewZoneID(L, table).value_or(Cloud::ZoneID{})};
}

// Plain Lua numbers and strings are taken directly, and tables are read according to their "type"
// field. Booleans, nil, unknown types and incomplete tables give an empty result, which callers
// handle differently: set removes the field, while recordCreate, recordQuery and the array branch
// skip the entry.
std::optional<Cloud::TypedValue> GetRecordValue(lua_State* L, int index, bool arraysAllowed)
{
	// The field reads below push onto the stack, so a relative index would soon point at the wrong
	// value.
	index = Absolute(L, index);
	switch (lua_type(L, index))
	{
	case LUA_TNUMBER:
		return Cloud::TypedValue{lua_tonumber(L, index)};
	case LUA_TSTRING:
	{
		size_t length = 0;
		const char* bytes = lua_tolstring(L, index, &length);
		return Cloud::TypedValue{std::string(bytes, length)};
	}
	case LUA_TTABLE:
		break;
	default:
		return std::nullopt;
	}
	const auto type = PluginICloud::StringField(L, index, "type");
	if (!type)
	{
		return std::nullopt;
	}
	if (*type == "string")
	{
		if (auto text = PluginICloud::StringField(L, index, "string"))
		{
			return Cloud::TypedValue{std::move(*text)};
		}
	}
	else if (*type == "number")
	{
		if (const auto number = NumberField(L, index, "number"))
		{
			return Cloud::TypedValue{*number};
		}
	}
	else if (*type == "date")
	{
		// Infinity and NaN are turned away here, before the conversion to a date.
		if (const auto time = NumberField(L, index, "time"); time && std::isfinite(*time))
		{
			return Cloud::TypedValue{Cloud::dateFromUnixSeconds(*time)};
		}
	}
	else if (*type == "data")
	{
		if (auto bytes = PluginICloud::StringField(L, index, "data"))
		{
			return Cloud::TypedValue{Cloud::Bytes{std::move(*bytes)}};
		}
	}
	else if (*type == "location")
	{
		const auto latitude = NumberField(L, index, "latitude");
		const auto longitude = NumberField(L, index, "longitude");
		if (latitude && longitude)
		{
			return Cloud::TypedValue{Cloud::Location{*latitude, *longitude}};
		}
	}
	else if (*type == "reference")
	{
		if (auto id = NewRecordID(L, index))
		{
			// Any action other than "deleteSelf", including none, gives a plain reference.
			return Cloud::TypedValue{Cloud::Reference{std::move(*id), PluginICloud::StringField(L, index, "action") == "deleteSelf"}};
		}
	}
	else if (*type == "asset")
	{
		// Only the path is recorded here; the file is neither opened nor checked for existence.
		if (const auto path = PluginICloud::StringField(L, index, "path"))
		{
			Cloud::AssetFile asset;
			asset.fileURL = *path;
			return Cloud::TypedValue{std::move(asset)};
		}
	}
	else if (*type == "array" && arraysAllowed)
	{
		lua_getfield(L, index, "array");
		std::optional<Cloud::TypedValue> list;
		if (lua_istable(L, -1))
		{
			Cloud::TypedList items;
			// Entries that cannot be converted are dropped and the later ones close up: {1, true,
			// 3} becomes a list of 1 and 3.
			const int count = static_cast<int>(lua_objlen(L, -1));
			for (int i = 1; i <= count; ++i)
			{
				lua_rawgeti(L, -1, i);
				// Passing false keeps lists one level deep, so an array inside an array is dropped
				// like any other unusable entry.
				if (auto item = GetRecordValue(L, -1, false))
				{
					items.push_back(std::move(*item));
				}
				lua_pop(L, 1);
			}
			// An empty Lua table gives an empty list, which is a valid value; only an "array"
			// field that is not a table yields no value.
			list = Cloud::TypedValue{std::move(items)};
		}
		lua_pop(L, 1);
		return list;
	}
	return std::nullopt;
}

namespace
{

void PushZoneFields(lua_State* L, const Cloud::ZoneID& zone)
{
	if (zone.zoneName != Cloud::defaultZoneName)
	{
		lua_pushstring(L, zone.zoneName.c_str());
		lua_setfield(L, -2, "zoneName");
	}
	if (zone.ownerName != Cloud::defaultOwnerName)
	{
		lua_pushstring(L, zone.ownerName.c_str());
		lua_setfield(L, -2, "zoneOwner");
	}
}

// Sets `recordName` and the zone's fields (when not the defaults) into the table on top.
void PushRecordID(lua_State* L, const Cloud::TypedRecordID& id)
{
	lua_pushlstring(L, id.recordName.data(), id.recordName.size());
	lua_setfield(L, -2, "recordName");
	PushZoneFields(L, id.zone);
}

void SetType(lua_State* L, const char* type)
{
	lua_pushstring(L, type);
	lua_setfield(L, -2, "type");
}

} // namespace

// Pushes exactly one table carrying a "type" field, in the form that GetRecordValue reads. The
// result is never a bare value: a field set to 5 comes back as a table with type "number" and
// number 5.
int PushRecordValue(lua_State* L, const Cloud::TypedValue& value)
{
	// The list branch keeps two tables on the stack while it recurses, so each level asks for its
	// own room.
	luaL_checkstack(L, 4, nullptr);
	if (const auto* reference = std::get_if<Cloud::Reference>(&value.value))
	{
		lua_createtable(L, 0, 5);
		SetType(L, "reference");
		PushRecordID(L, reference->recordID);
		if (reference->deleteSelf)
		{
			lua_pushstring(L, "deleteSelf");
			lua_setfield(L, -2, "action");
		}
	}
	else if (const auto* asset = std::get_if<Cloud::AssetFile>(&value.value))
	{
		lua_createtable(L, 0, 2);
		SetType(L, "asset");
		lua_pushstring(L, asset->fileURL.c_str());
		lua_setfield(L, -2, "path");
	}
	else if (const auto* location = std::get_if<Cloud::Location>(&value.value))
	{
		lua_createtable(L, 0, 3);
		SetType(L, "location");
		lua_pushnumber(L, location->latitude);
		lua_setfield(L, -2, "latitude");
		lua_pushnumber(L, location->longitude);
		lua_setfield(L, -2, "longitude");
	}
	else if (const auto* bytes = std::get_if<Cloud::Bytes>(&value.value))
	{
		lua_createtable(L, 0, 2);
		SetType(L, "data");
		lua_pushlstring(L, bytes->bytes.data(), bytes->bytes.size());
		lua_setfield(L, -2, "data");
	}
	else if (const auto* date = std::get_if<Cloud::Date>(&value.value))
	{
		lua_createtable(L, 0, 2);
		SetType(L, "date");
		lua_pushnumber(L, Cloud::unixSeconds(*date));
		lua_setfield(L, -2, "time");
	}
	else if (const auto* number = std::get_if<double>(&value.value))
	{
		lua_createtable(L, 0, 2);
		SetType(L, "number");
		lua_pushnumber(L, *number);
		lua_setfield(L, -2, "number");
	}
	else if (const auto* text = std::get_if<std::string>(&value.value))
	{
		lua_createtable(L, 0, 2);
		SetType(L, "string");
		lua_pushlstring(L, text->data(), text->size());
		lua_setfield(L, -2, "string");
	}
	else
	{
		// The last branch assumes a list, and std::get throws for anything else. A new alternative
		// in TypedValue therefore needs its own branch above.
		const auto& items = std::get<Cloud::TypedList>(value.value);
		lua_createtable(L, 0, 2);
		SetType(L, "array");
		lua_createtable(L, static_cast<int>(items.size()), 0);
		int i = 1;
		for (const auto& item : items)
		{
			if (PushRecordValue(L, item) == 1)
			{
				lua_rawseti(L, -2, i++);
			}
		}
		lua_setfield(L, -2, "array");
	}
	return 1;
}

// Attaches gc_obj to the class metatable. Without this registration luaL_checkudata would reject
// each pushed object, and none of them would be deleted.
void RegisterRecordClass(lua_State* L)
{
	luaL_newmetatable(L, PluginCKRecord::kClassName);
	lua_pushcfunction(L, RecordBinding::gc_obj);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);
}

// The object gets its own copy of the record, so a later set in the script does not reach the
// caller's record.
void PushRecord(lua_State* L, const Cloud::TypedRecord& record)
{
	RecordBinding::push(L, new PluginCKRecord{record});
}

} // namespace PluginICloudRecords

using namespace PluginICloudRecords;

namespace
{

struct ErrorInfo
{
	int code;
	std::string message;
};

// Takes an optional so that a result's error member can be passed directly, with no error giving
// no info; a caught CloudError converts to the same parameter.
std::optional<ErrorInfo> InfoOf(const std::optional<Cloud::CloudError>& error)
{
	if (!error)
	{
		return std::nullopt;
	}
	return ErrorInfo{error->codeNumber(), error->what()};
}

// Any other failure of the layers below (a folder that cannot be made, a full disk) is an
// internal error: an answer to the call, never an exception leaving the worker.
ErrorInfo UnexpectedInfoOf(const std::exception& failure)
{
	return ErrorInfo{static_cast<int>(Cloud::ErrorCode::internalError), failure.what()};
}

// Leaves the event on top of the stack so that callers can add their own fields before
// dispatching. isError follows from whether an error was passed, so the two cannot disagree.
void CreateRecordEvent(lua_State* L, const char* name, const char* type, const std::optional<ErrorInfo>& error)
{
	OrvaneLuaNewEvent(L, name);
	lua_pushstring(L, type);
	lua_setfield(L, -2, "type");
	lua_pushboolean(L, error.has_value());
	lua_setfield(L, -2, "isError");
	if (error)
	{
		lua_pushinteger(L, error->code);
		lua_setfield(L, -2, "errorCode");
		lua_pushlstring(L, error->message.data(), error->message.size());
		lua_setfield(L, -2, "error");
	}
}

// The value at the given index has to be a table, so callers check that first; lua_getfield would
// raise a Lua error on nil.
bool HasListener(lua_State* L, int table, const char* key, const char* eventName)
{
	lua_getfield(L, table, key);
	const bool listener = OrvaneLuaIsListener(L, -1, eventName) != 0;
	lua_pop(L, 1);
	return listener;
}

// Each reference made here needs one matching OrvaneLuaDeleteRef, normally through
// DispatchAndFree. It is therefore taken only after the parameter checks have passed.
OrvaneLuaRef NewListenerRef(lua_State* L, int table, const char* key)
{
	lua_getfield(L, table, key);
	OrvaneLuaRef listener = OrvaneLuaNewRef(L, -1);
	lua_pop(L, 1);
	return listener;
}

// The database the parameters name: "public" the public one, anything else the private one;
// null when the container cannot be opened.
std::shared_ptr<Cloud::RecordDatabase> GetDatabase(lua_State* L, int table)
{
	const std::string container = StringFieldOr(L, table, "containerId");
	const Cloud::DatabaseScope scope = StringFieldOr(L, table, "database") == "public" ? Cloud::DatabaseScope::publicScope : Cloud::DatabaseScope::privateScope;
	// A failure to open is turned into null, so callers can refuse the call instead of letting an
	// exception travel out through Lua.
	try
	{
		return Cloud::RecordContainer::open(container.empty() ? Cloud::Container::defaultIdentifier : container)->database(scope);
	}
	catch (const std::exception&)
	{
		return nullptr;
	}
}

std::string RandomRecordName()
{
	// Two suffixes joined make an accidental clash of names less likely than one would.
	return Cloud::randomSuffix() + Cloud::randomSuffix();
}

// Dispatches the event on top to the listener and frees the listener.
void DispatchAndFree(lua_State* L, OrvaneLuaRef listener)
{
	// The reference has to outlive the dispatch, so it is deleted second.
	OrvaneLuaDispatchEvent(L, listener, 0);
	OrvaneLuaDeleteRef(L, listener);
}

// Runs a call whose answer carries only its outcome; with no listener the answer is dropped.
void RunSimple(lua_State* L, const char* type, OrvaneLuaRef listener, std::function<void()> work)
{
	const std::string name = type;
	PluginICloud::ToLibrary(L)->Run([name, listener, work = std::move(work)]() -> PluginICloud::Answer
		{
			std::optional<ErrorInfo> error;
			try
			{
				work();
			}
			catch (const Cloud::CloudError& failure)
			{
				// Keeps the failure's own code number for the script; the handler below reports
				// internalError instead.
				error = InfoOf(failure);
			}
			catch (const std::exception& failure)
			{
				error = UnexpectedInfoOf(failure);
			}
			// Without a listener a failure is dropped as well, so such a call leaves the script no
			// sign of how it ended.
			if (listener == nullptr)
			{
				return nullptr;
			}
			return [name, error, listener](lua_State* L)
			{
				CreateRecordEvent(L, "iCloudRecordEvent", name.c_str(), error);
				DispatchAndFree(L, listener);
			}; });
}

// Expects the event on top of the stack and sets the field on it. No records gives an empty table,
// not nil.
void PushRecordArray(lua_State* L, const std::vector<Cloud::TypedRecord>& records)
{
	lua_createtable(L, static_cast<int>(records.size()), 0);
	int i = 1;
	for (const auto& record : records)
	{
		PushRecord(L, record);
		lua_rawseti(L, -2, i++);
	}
	lua_setfield(L, -2, "recordArray");
}

} // namespace

// Parameters are at index 2 because the object itself is argument 1. A missing table or an
// unavailable database ends the call without a warning or an event, and the listener is optional.
int PluginCKRecord::save(lua_State* L, PluginCKRecord& self)
{
	if (!lua_istable(L, 2))
	{
		return 0;
	}
	const auto database = GetDatabase(L, 2);
	if (!database)
	{
		return 0;
	}
	const OrvaneLuaRef listener = HasListener(L, 2, "onComplete", "iCloudRecordEvent") ? NewListenerRef(L, 2, "onComplete") : nullptr;
	// The object stays alive until the answer names it.
	lua_pushvalue(L, 1);
	// The registry reference also lets the event return the very object that the script saved, not
	// a new one built from the record.
	const int object = luaL_ref(L, LUA_REGISTRYINDEX);
	// The worker gets a copy, so a set made while the save is running neither changes what is sent
	// nor touches the same memory from two threads.
	const Cloud::TypedRecord record = self.record;
	PluginICloud::FromRegistry(L)->Run([database, record, listener, object]() -> PluginICloud::Answer
		{
			std::optional<ErrorInfo> error;
			try
			{
				database->save(record);
			}
			catch (const Cloud::CloudError& failure)
			{
				error = InfoOf(failure);
			}
			catch (const std::exception& failure)
			{
				error = UnexpectedInfoOf(failure);
			}
			return [error, listener, object](lua_State* L)
			{
				if (listener != nullptr)
				{
					CreateRecordEvent(L, "iCloudRecordEvent", "recordSave", error);
					// The record field is set on success only; after a failure the script finds
					// just the error fields.
					if (!error)
					{
						lua_rawgeti(L, LUA_REGISTRYINDEX, object);
						lua_setfield(L, -2, "record");
					}
					DispatchAndFree(L, listener);
				}
				// Released whether or not there is a listener; otherwise the object would stay in
				// the registry for as long as the Lua state lives.
				luaL_unref(L, LUA_REGISTRYINDEX, object);
			}; });
	return 0;
}

// A key that is not a string and a field that does not exist both give nil. A found value comes
// back as a typed table built by PushRecordValue.
int PluginCKRecord::get(lua_State* L, PluginCKRecord& self)
{
	if (lua_type(L, 2) == LUA_TSTRING)
	{
		const auto found = self.record.fields.find(lua_tostring(L, 2));
		if (found != self.record.fields.end() && PushRecordValue(L, found->second) == 1)
		{
			return 1;
		}
	}
	lua_pushnil(L);
	return 1;
}

// Changes the local copy only; nothing reaches the database until save is called.
int PluginCKRecord::set(lua_State* L, PluginCKRecord& self)
{
	if (lua_type(L, 2) != LUA_TSTRING)
	{
		return 0;
	}
	const std::string key = lua_tostring(L, 2);
	if (auto value = GetRecordValue(L, 3, true))
	{
		self.record.fields[key] = std::move(*value);
	}
	else
	{
		// A value that cannot be converted removes the field, so set("age", nil) and set("age",
		// true) both delete "age".
		self.record.fields.erase(key);
	}
	return 0;
}

// Builds a new table on each call, so changing it has no effect on the record; changes have to go
// through set.
int PluginCKRecord::table(lua_State* L, PluginCKRecord& self)
{
	lua_createtable(L, 0, static_cast<int>(self.record.fields.size()));
	for (const auto& [key, value] : self.record.fields)
	{
		if (PushRecordValue(L, value) == 1)
		{
			lua_setfield(L, -2, key.c_str());
		}
	}
	return 1;
}

int PluginCKRecord::metadata(lua_State* L, PluginCKRecord& self)
{
	const Cloud::TypedRecord& record = self.record;
	lua_createtable(L, 0, 7);
	PushRecordID(L, record.recordID);
	// In this table "type" is the record type, whereas in the tables of PushRecordValue it names
	// the kind of value.
	lua_pushlstring(L, record.recordType.data(), record.recordType.size());
	lua_setfield(L, -2, "type");
	if (record.creationDate)
	{
		lua_pushnumber(L, Cloud::unixSeconds(*record.creationDate));
		lua_setfield(L, -2, "creationTime");
	}
	if (record.modificationDate)
	{
		lua_pushnumber(L, Cloud::unixSeconds(*record.modificationDate));
		lua_setfield(L, -2, "modificationTime");
	}
	// The pairs hold pointers to the optionals, so nothing is copied: in the loop *id is the
	// optional and **id the record ID within it. Users that are not known are left out of the
	// table.
	const std::pair<const char*, const std::optional<Cloud::TypedRecordID>*> users[] = {
		{"lastModifiedUserRecordID", &record.lastModifiedUserRecordID}, {"creatorUserRecordID", &record.creatorUserRecordID}};
	for (const auto& [name, id] : users)
	{
		if (*id)
		{
			lua_createtable(L, 0, 3);
			PushRecordID(L, **id);
			lua_setfield(L, -2, name);
		}
	}
	return 1;
}

int PluginICloud::recordGetAccountStatus(lua_State* L)
{
	// The answer is the only product of this call, so a missing listener is refused and not merely
	// tolerated.
	if (!lua_istable(L, 1) || !HasListener(L, 1, "onComplete", "iCloudRecordEvent"))
	{
		OrvaneLuaWarning(L, "iCloud.recordGetAccountStatus() - onComplete parameter is missing or empty");
		return 0;
	}
	const std::string container = StringFieldOr(L, 1, "containerId");
	const OrvaneLuaRef listener = NewListenerRef(L, 1, "onComplete");
	ToLibrary(L)->Run([container, listener]() -> Answer
		{
			std::optional<ErrorInfo> error;
			// If opening or asking throws, this initial value remains and the event says "error"
			// as its status along with isError true.
			Cloud::AccountStatus status = Cloud::AccountStatus::couldNotDetermine;
			try
			{
				// The container is opened on the worker here, so a failure to open becomes an
				// error event and not a warning.
				status = Cloud::RecordContainer::open(container.empty() ? Cloud::Container::defaultIdentifier : container)->accountStatus();
			}
			catch (const Cloud::CloudError& failure)
			{
				error = InfoOf(failure);
			}
			catch (const std::exception& failure)
			{
				error = UnexpectedInfoOf(failure);
			}
			return [error, status, listener](lua_State* L)
			{
				CreateRecordEvent(L, "iCloudRecordEvent", "recordGetAccountStatus", error);
				// Any status other than the three named ones becomes "error". With no exception
				// isError is then still false, so a script should look at both fields.
				const char* word = status == Cloud::AccountStatus::available ? "ok"
					: status == Cloud::AccountStatus::restricted           ? "restricted"
					: status == Cloud::AccountStatus::noAccount            ? "noAccount"
																		   : "error";
				lua_pushstring(L, word);
				lua_setfield(L, -2, "status");
				DispatchAndFree(L, listener);
			}; });
	return 0;
}

// Works entirely on the main thread and contacts no database: it builds a record in memory and
// returns the object, which the script stores later with save.
int PluginICloud::recordCreate(lua_State* L)
{
	if (!lua_istable(L, 1))
	{
		OrvaneLuaWarning(L, "iCloud.recordCreate() - didn't receive parameters table");
		return 0;
	}
	const auto type = PluginICloud::StringField(L, 1, "type");
	if (!type || type->empty())
	{
		OrvaneLuaWarning(L, "iCloud.recordCreate() - record type must be non empty string");
		lua_pushnil(L);
		return 1;
	}
	Cloud::TypedRecord record;
	record.recordType = *type;
	if (auto id = NewRecordID(L, 1))
	{
		record.recordID = std::move(*id);
	}
	else
	{
		// Without a record name a random one is made up, but a zone given by the script is still
		// honoured.
		record.recordID = {RandomRecordName(), NewZoneID(L, 1).value_or(Cloud::ZoneID{})};
	}
	lua_getfield(L, 1, "table");
	if (lua_istable(L, -1))
	{
		// A fixed index for the table, since the traversal keeps a changing number of values above
		// it.
		const int fields = lua_gettop(L);
		lua_pushnil(L);
		while (lua_next(L, fields) != 0)
		{
			// The type is checked before lua_tostring because that call converts a numeric key in
			// place, which would confuse the following lua_next.
			if (lua_type(L, -2) == LUA_TSTRING)
			{
				if (auto value = GetRecordValue(L, -1, true))
				{
					record.fields[lua_tostring(L, -2)] = std::move(*value);
				}
			}
			// Pops the value only; lua_next needs the key left on the stack to find the next
			// entry.
			lua_pop(L, 1);
		}
	}
	lua_pop(L, 1);
	PushRecord(L, record);
	return 1;
}

int PluginICloud::recordFetch(lua_State* L)
{
	if (!lua_istable(L, 1))
	{
		OrvaneLuaWarning(L, "iCloud.recordFetch() - didn't receive parameters table");
		return 0;
	}
	const auto id = NewRecordID(L, 1);
	const auto database = GetDatabase(L, 1);
	// All three requirements share one warning, and they are checked before the listener reference
	// is taken, so a refusal has nothing to release.
	if (!HasListener(L, 1, "onComplete", "iCloudRecordEvent") || !database || !id)
	{
		OrvaneLuaWarning(L, "iCloud.recordFetch() - invalid parameters");
		return 0;
	}
	const OrvaneLuaRef listener = NewListenerRef(L, 1, "onComplete");
	ToLibrary(L)->Run([database, id, listener]() -> Answer
		{
			std::optional<Cloud::TypedRecordResult> result;
			std::optional<ErrorInfo> error;
			try
			{
				// One ID was asked for, so the first result is the one wanted. A problem with that
				// record arrives in the result's error member, while a failure of the whole
				// request is thrown; both end up in the same variable.
				result = database->fetch({*id}, std::nullopt).front();
				error = InfoOf(result->error);
			}
			catch (const Cloud::CloudError& failure)
			{
				error = InfoOf(failure);
			}
			catch (const std::exception& failure)
			{
				error = UnexpectedInfoOf(failure);
			}
			return [result, error, listener](lua_State* L)
			{
				CreateRecordEvent(L, "iCloudRecordEvent", "recordFetch", error);
				if (!error && result && result->record)
				{
					PushRecord(L, *result->record);
					lua_setfield(L, -2, "record");
				}
				DispatchAndFree(L, listener);
			}; });
	return 0;
}

int PluginICloud::recordFetchMultiple(lua_State* L)
{
	if (!lua_istable(L, 1))
	{
		OrvaneLuaWarning(L, "iCloud.recordFetchMultiple() - didn't receive parameters table");
		return 0;
	}
	const auto database = GetDatabase(L, 1);
	// The name array stays on the stack while the IDs are collected, so the refusal below has to
	// pop it too.
	lua_getfield(L, 1, "recordNameArray");
	const int names = lua_gettop(L);
	if (!HasListener(L, 1, "onComplete", "iCloudRecordEvent") || !database || !lua_istable(L, names))
	{
		lua_pop(L, 1);
		OrvaneLuaWarning(L, "iCloud.recordFetchMultiple() - invalid parameters");
		return 0;
	}
	std::vector<Cloud::TypedRecordID> ids;
	// A non-empty string is a record name in the default zone, and a table may name its own zone.
	// Other entries are skipped silently: {"a", 5, {recordName="b"}} gives two IDs.
	const int count = static_cast<int>(lua_objlen(L, names));
	for (int i = 1; i <= count; ++i)
	{
		lua_rawgeti(L, names, i);
		if (lua_type(L, -1) == LUA_TSTRING && lua_objlen(L, -1) > 0)
		{
			ids.push_back({lua_tostring(L, -1), {}});
		}
		else if (lua_istable(L, -1))
		{
			if (auto id = NewRecordID(L, lua_gettop(L)))
			{
				ids.push_back(std::move(*id));
			}
		}
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	PluginICloud* library = ToLibrary(L);
	const OrvaneLuaRef listener = NewListenerRef(L, 1, "onComplete");
	// The optional per-record listener has its own reference, which many events share; only the
	// final answer frees it.
	const OrvaneLuaRef onRecord = HasListener(L, 1, "onRecord", "iCloudRecordEvent") ? NewListenerRef(L, 1, "onRecord") : nullptr;
	library->Run([library, database, ids, listener, onRecord]() -> Answer
		{
			std::vector<Cloud::TypedRecord> records;
			std::optional<ErrorInfo> error;
			try
			{
				// The callback runs on the worker and must not touch Lua, so each event is posted
				// to the main thread with its own copy of the result.
				const auto results = database->fetch(ids, std::nullopt, {}, [&](const Cloud::TypedRecordResult& result)
					{
						if (onRecord != nullptr)
						{
							// Queued before the final answer, so the per-record events arrive first.
							library->Post([result, onRecord](lua_State* L)
								{
									CreateRecordEvent(L, "iCloudRecordEvent", "recordFetchMultiple_OnRecord", InfoOf(result.error));
									if (result.record)
									{
										PushRecord(L, *result.record);
										lua_setfield(L, -2, "record");
									}
									lua_pushlstring(L, result.recordID.recordName.data(), result.recordID.recordName.size());
									lua_setfield(L, -2, "recordName");
									OrvaneLuaDispatchEvent(L, onRecord, 0);
								});
						}
					});
				// One failed record marks the whole call as a partial failure, with the text of
				// the first failure. With three IDs and one failure, records holds two entries,
				// but the final event carries only the error; those two reach the script through
				// onRecord alone.
				for (const auto& result : results)
				{
					if (result.record)
					{
						records.push_back(*result.record);
					}
					else if (!error)
					{
						error = ErrorInfo{static_cast<int>(Cloud::ErrorCode::partialFailure),
							std::string("Some records could not be fetched: ") + result.error->what()};
					}
				}
			}
			catch (const Cloud::CloudError& failure)
			{
				error = InfoOf(failure);
			}
			catch (const std::exception& failure)
			{
				error = UnexpectedInfoOf(failure);
			}
			return [records, error, listener, onRecord](lua_State* L)
			{
				CreateRecordEvent(L, "iCloudRecordEvent", "recordFetchMultiple", error);
				if (!error)
				{
					PushRecordArray(L, records);
				}
				DispatchAndFree(L, listener);
				if (onRecord != nullptr)
				{
					// Freed here because the posted per-record events still use the reference and
					// are queued ahead of this answer.
					OrvaneLuaDeleteRef(L, onRecord);
				}
			}; });
	return 0;
}

namespace
{

// An asset fetch's event: one name for the listener's check and the event itself.
constexpr const char* kFileEvent = "iCloudFileEvent";

// Expects no error argument, so isError is false in each of these events; a script recognises a
// failure by the status "error" and the fields that SetFileError adds. A null ID stands for a
// failure of the whole fetch, which is reported under the record name "operation" without a zone.
void CreateFileEvent(lua_State* L, const char* status, const Cloud::TypedRecordID* id)
{
	CreateRecordEvent(L, kFileEvent, kFileEvent, std::nullopt);
	lua_pushstring(L, status);
	lua_setfield(L, -2, "status");
	if (id != nullptr)
	{
		lua_pushlstring(L, id->recordName.data(), id->recordName.size());
		lua_setfield(L, -2, "recordName");
		lua_pushlstring(L, id->zone.zoneName.data(), id->zone.zoneName.size());
		lua_setfield(L, -2, "zoneName");
	}
	else
	{
		lua_pushstring(L, "operation");
		lua_setfield(L, -2, "recordName");
	}
}

void SetFileError(lua_State* L, const ErrorInfo& error)
{
	lua_pushlstring(L, error.message.data(), error.message.size());
	lua_setfield(L, -2, "error");
	lua_pushinteger(L, error.code);
	lua_setfield(L, -2, "errorCode");
}

// The file platform's code for a copy onto an existing file.
constexpr int kFileExistsCode = 516;

} // namespace

// Copies the asset held in one record field to pathForFile. Progress, completion and per-record
// errors are posted as separate events while the fetch runs; the final answer reports only a
// failure of the fetch as a whole. The listener is optional.
int PluginICloud::recordFetchFile(lua_State* L)
{
	if (!lua_istable(L, 1))
	{
		OrvaneLuaWarning(L, "iCloud.recordFetchFile() - didn't receive parameters table");
		return 0;
	}
	const auto id = NewRecordID(L, 1);
	const auto database = GetDatabase(L, 1);
	if (!database || !id)
	{
		OrvaneLuaWarning(L, "iCloud.recordFetchFile() - invalid database or record ID");
		return 0;
	}
	const auto fieldKey = PluginICloud::StringField(L, 1, "fieldKey");
	if (!fieldKey || fieldKey->empty())
	{
		OrvaneLuaWarning(L, "iCloud.recordFetchFile() - fieldKey is missing or invalid");
		return 0;
	}
	// A missing path is not refused here. It is noticed only once the record has arrived, and then
	// gives a warning instead of a "complete" event.
	const auto path = PluginICloud::StringField(L, 1, "pathForFile");
	PluginICloud* library = ToLibrary(L);
	const OrvaneLuaRef listener = HasListener(L, 1, "listener", kFileEvent) ? NewListenerRef(L, 1, "listener") : nullptr;
	// Wraps a function that builds an event so that it runs on the main thread and is dispatched
	// there. It leaves the listener reference alone, because later events need it.
	const auto send = [library, listener](Answer event)
	{
		library->Post([listener, event = std::move(event)](lua_State* L)
			{
				event(L);
				if (listener != nullptr)
				{
					OrvaneLuaDispatchEvent(L, listener, 0);
				} });
	};
	library->Run([library, database, id, fieldKey, path, listener, send]() -> Answer
		{
			std::optional<ErrorInfo> failure;
			try
			{
				// Only the requested field is asked for. The first callback reports progress and
				// the second handles the finished record.
				database->fetch({*id}, std::vector<std::string>{*fieldKey}, [&](const Cloud::TypedRecordID& fetched, double fraction)
					{
						send([fetched, fraction](lua_State* L)
							{
								CreateFileEvent(L, "progress", &fetched);
								// The script gets a percentage: a fraction of 0.25 is sent as 25.
								lua_pushnumber(L, fraction * 100);
								lua_setfield(L, -2, "progress");
							});
					},
					[&](const Cloud::TypedRecordResult& result)
					{
						if (result.error)
						{
							// A record's own error is sent from here and does not set failure, so
							// the final answer adds no second error event for it.
							send([result](lua_State* L)
								{
									CreateFileEvent(L, "error", &result.recordID);
									SetFileError(L, *InfoOf(result.error));
								});
							return;
						}
						const auto field = result.record->fields.find(*fieldKey);
						// The pointer is null both when the record lacks the field and when the
						// field holds something other than an asset.
						const auto* asset = field == result.record->fields.end() ? nullptr : std::get_if<Cloud::AssetFile>(&field->second.value);
						if (asset == nullptr || !path)
						{
							library->Post([](lua_State* L)
								{ OrvaneLuaWarning(L, "iCloud.recordFetchFile() - Asset field is nil or pathForFile is invalid"); });
							return;
						}
						std::error_code copyError;
						// With copy_options::none an existing file is never overwritten but
						// reported as an error. The error_code overload keeps a failed copy from
						// throwing, so it is reported for this record and not for the whole
						// operation.
						std::filesystem::copy_file(asset->fileURL, *path, std::filesystem::copy_options::none, copyError);
						if (copyError)
						{
							const bool exists = copyError == std::errc::file_exists;
							// Only the existing-file case is mapped to a fixed code; any other
							// failure passes on the system's own error number.
							const ErrorInfo error{exists ? kFileExistsCode : copyError.value(),
								"The asset couldn't be copied to " + *path + ": " + copyError.message()};
							send([result, error](lua_State* L)
								{
									CreateFileEvent(L, "error", &result.recordID);
									SetFileError(L, error);
								});
							return;
						}
						send([result, path](lua_State* L)
							{
								CreateFileEvent(L, "complete", &result.recordID);
								lua_pushlstring(L, path->data(), path->size());
								lua_setfield(L, -2, "path");
							});
					});
			}
			catch (const Cloud::CloudError& error)
			{
				failure = InfoOf(error);
			}
			catch (const std::exception& error)
			{
				failure = UnexpectedInfoOf(error);
			}
			// Runs after the events posted during the fetch, which is why the shared reference can
			// be released here and nowhere earlier.
			return [failure, listener](lua_State* L)
			{
				if (failure)
				{
					CreateFileEvent(L, "error", nullptr);
					SetFileError(L, *failure);
					if (listener != nullptr)
					{
						OrvaneLuaDispatchEvent(L, listener, 0);
					}
				}
				else
				{
					OrvaneLuaLog(L, "Fetch operation completed successfully.\n");
				}
				// The last event of the fetch has been sent.
				if (listener != nullptr)
				{
					OrvaneLuaDeleteRef(L, listener);
				}
			}; });
	return 0;
}

int PluginICloud::recordQuery(lua_State* L)
{
	if (!lua_istable(L, 1))
	{
		OrvaneLuaWarning(L, "iCloud.recordQuery() - didn't receive parameters table");
		return 0;
	}
	const auto type = PluginICloud::StringField(L, 1, "type");
	const auto query = PluginICloud::StringField(L, 1, "query");
	const auto database = GetDatabase(L, 1);
	// The query text is only checked for presence here. Whether it is well formed shows on the
	// worker, where a failure becomes an error event.
	if (!type || !query || !HasListener(L, 1, "onComplete", "iCloudRecordEvent") || !database)
	{
		OrvaneLuaWarning(L, "iCloud.recordQuery() - invalid parameters");
		return 0;
	}
	std::vector<Cloud::TypedValue> arguments;
	lua_getfield(L, 1, "queryParams");
	if (lua_istable(L, -1))
	{
		// Arguments keep their order, but unusable ones are dropped: {"a", true, 3} passes two
		// arguments, with 3 in second place. Arrays are not accepted and are dropped as well.
		const int count = static_cast<int>(lua_objlen(L, -1));
		for (int i = 1; i <= count; ++i)
		{
			lua_rawgeti(L, -1, i);
			if (auto argument = GetRecordValue(L, -1, false))
			{
				arguments.push_back(std::move(*argument));
			}
			lua_pop(L, 1);
		}
	}
	lua_pop(L, 1);
	// Without a zone name the query runs in the default ZoneID.
	const Cloud::ZoneID zone = NewZoneID(L, 1).value_or(Cloud::ZoneID{});
	const OrvaneLuaRef listener = NewListenerRef(L, 1, "onComplete");
	ToLibrary(L)->Run([database, type, query, arguments, zone, listener]() -> Answer
		{
			std::vector<Cloud::TypedRecord> records;
			std::optional<ErrorInfo> error;
			try
			{
				records = database->query(*type, *query, arguments, zone);
			}
			catch (const Cloud::CloudError& failure)
			{
				// A malformed predicate is one of these: an answer, not a crash.
				error = InfoOf(failure);
			}
			catch (const std::exception& failure)
			{
				error = UnexpectedInfoOf(failure);
			}
			return [records, error, listener](lua_State* L)
			{
				CreateRecordEvent(L, "iCloudRecordEvent", "recordQuery", error);
				// A query that finds nothing is a success with an empty recordArray; the field is
				// missing only after an error.
				if (!error)
				{
					PushRecordArray(L, records);
				}
				DispatchAndFree(L, listener);
			}; });
	return 0;
}

int PluginICloud::recordDelete(lua_State* L)
{
	// The table check guards both reads, so a call without a table falls through to the common
	// warning instead of raising a Lua error.
	const auto id = lua_istable(L, 1) ? NewRecordID(L, 1) : std::nullopt;
	const auto database = lua_istable(L, 1) ? GetDatabase(L, 1) : nullptr;
	if (!database || !id)
	{
		OrvaneLuaWarning(L, "iCloud.recordDelete() - invalid parameters");
		return 0;
	}
	const OrvaneLuaRef listener = HasListener(L, 1, "onComplete", "iCloudRecordEvent") ? NewListenerRef(L, 1, "onComplete") : nullptr;
	// The lambda owns copies of the database pointer and the ID, as it may run after this function
	// has returned.
	RunSimple(L, "recordDelete", listener, [database, id]
		{ database->remove(*id); });
	return 0;
}

int PluginICloud::recordCreateZone(lua_State* L)
{
	if (!lua_istable(L, 1))
	{
		OrvaneLuaWarning(L, "iCloud.recordCreateZone() - didn't receive parameters table");
		return 0;
	}
	// The zone name is required here, whereas the other calls fall back to the default zone when
	// it is missing.
	const auto zone = NewZoneID(L, 1);
	const auto database = GetDatabase(L, 1);
	if (!database || !zone)
	{
		OrvaneLuaWarning(L, "iCloud.recordCreateZone() - invalid parameters");
		return 0;
	}
	const OrvaneLuaRef listener = HasListener(L, 1, "onComplete", "iCloudRecordEvent") ? NewListenerRef(L, 1, "onComplete") : nullptr;
	// RunSimple is enough because the answer carries no data beyond success or the error; the
	// script already knows the zone it asked for.
	RunSimple(L, "recordCreateZone", listener, [database, zone]
		{ database->saveZone(*zone); });
	return 0;
}
