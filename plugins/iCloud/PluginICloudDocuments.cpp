// The eleven document functions. Each reads its parameters (filename, contents or conflict), then
// its listener, and refuses with the function's warning before any work; the work runs on a
// worker over the container's documents and the "iCloudDocEvent" is dispatched on the main thread.
#include "PluginICloud.h"

#include "CloudError.h"
#include "DocumentContainer.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Gives each iCloud.doc* function the same shape: a DocCall row naming its requirements and a
// small lambda holding its work. StartDocumentCall gathers the arguments into a DocParameters,
// lets the lambda fill a DocResult, and CreateDocumentEvent turns that result into the event
// table. The lambdas never see the Lua state, so whatever they need from the script is copied
// beforehand. A DocResult starts out as an error, so each lambda must set isError itself for the
// call to count as a success.
struct DocParameters
{
	std::string containerId;
	bool hasListener = false;
	std::optional<std::string> filename;
	std::optional<std::string> contents;
	std::optional<std::string> conflict;
};

// Takes either a bare string, read as the filename, or a parameter table; any other argument gives
// an empty set for the later checks to refuse. The string form has no listener and no contents, so
// docRead("a.txt") is refused for its listener while docDelete("a.txt") runs without reporting
// back.
DocParameters GetParameters(lua_State* L)
{
	DocParameters parameters;
	// lua_type is used because lua_isstring would also accept a number.
	if (lua_type(L, 1) == LUA_TSTRING)
	{
		size_t length = 0;
		const char* bytes = lua_tolstring(L, 1, &length);
		// An empty string leaves the filename unset, so it meets the same warning as a missing
		// one.
		if (length > 0)
		{
			parameters.filename = std::string(bytes, length);
		}
		return parameters;
	}
	if (!lua_istable(L, 1))
	{
		return parameters;
	}
	parameters.containerId = PluginICloud::StringField(L, 1, "containerId").value_or("");
	parameters.filename = PluginICloud::StringField(L, 1, "filename");
	parameters.contents = PluginICloud::StringField(L, 1, "contents");
	parameters.conflict = PluginICloud::StringField(L, 1, "conflict");
	lua_getfield(L, 1, "onComplete");
	parameters.hasListener = OrvaneLuaIsListener(L, -1, "iCloudDocEvent") != 0;
	lua_pop(L, 1);
	return parameters;
}

// Reads argument 1 again, so it may be called only when hasListener is true, which also proves
// that the argument is a table. The caller owns the reference and has to delete it.
OrvaneLuaRef NewListenerRef(lua_State* L)
{
	lua_getfield(L, 1, "onComplete");
	OrvaneLuaRef listener = OrvaneLuaNewRef(L, -1);
	lua_pop(L, 1);
	return listener;
}

// What a document call found: its outcome and the fields it adds to the event.
struct DocResult
{
	// Stays true when the work never runs, as when no container opens; the event then has isError
	// set but no errorCode.
	bool isError = true;
	std::optional<int> errorCode;
	std::optional<std::string> error;
	std::optional<std::string> contents;
	std::optional<std::vector<std::string>> files;
	std::vector<Cloud::DocumentVersion> conflicts;

	void Failed(const Cloud::DocumentError& failure)
	{
		isError = true;
		errorCode = failure.code();
		error = failure.what();
	}
};

// Leaves the finished event on top of the stack for the dispatch. Optional fields that were not
// filled are not set at all, so the script reads them as nil.
void CreateDocumentEvent(lua_State* L, const char* type, const DocResult& result)
{
	OrvaneLuaNewEvent(L, "iCloudDocEvent");
	lua_pushstring(L, type);
	lua_setfield(L, -2, "type");
	lua_pushboolean(L, result.isError);
	lua_setfield(L, -2, "isError");
	if (result.errorCode)
	{
		lua_pushinteger(L, *result.errorCode);
		lua_setfield(L, -2, "errorCode");
		if (result.isError && result.error)
		{
			lua_pushlstring(L, result.error->data(), result.error->size());
			lua_setfield(L, -2, "error");
		}
	}
	if (result.files)
	{
		// A list that was filled but is empty still gives an empty table, so a script can loop
		// over it without a nil check.
		lua_createtable(L, static_cast<int>(result.files->size()), 0);
		int i = 1;
		for (const std::string& file : *result.files)
		{
			lua_pushlstring(L, file.data(), file.size());
			lua_rawseti(L, -2, i++);
		}
		lua_setfield(L, -2, "files");
	}
	if (result.contents)
	{
		lua_pushlstring(L, result.contents->data(), result.contents->size());
		lua_setfield(L, -2, "contents");
	}
	// Unlike files, an empty list adds no field: a file without conflicts gives isError false and
	// conflicts nil.
	if (!result.conflicts.empty())
	{
		lua_createtable(L, static_cast<int>(result.conflicts.size()), 0);
		int i = 1;
		for (const Cloud::DocumentVersion& version : result.conflicts)
		{
			lua_createtable(L, 0, 3);
			if (version.origin)
			{
				lua_pushlstring(L, version.origin->data(), version.origin->size());
				lua_setfield(L, -2, "origin");
			}
			lua_pushnumber(L, Cloud::unixSeconds(version.modificationDate));
			lua_setfield(L, -2, "time");
			// The script hands this string back as the conflict parameter of docConflictData,
			// where versionFile turns it into a path again.
			const std::string handle = Cloud::DocumentContainer::handleOf(version);
			lua_pushlstring(L, handle.data(), handle.size());
			lua_setfield(L, -2, "dataHandle");
			lua_rawseti(L, -2, i++);
		}
		lua_setfield(L, -2, "conflicts");
	}
}

// The work on the file's place, when a container and a place exist.
using FileWork = std::function<void(const Cloud::DocumentContainer&, const std::filesystem::path&, DocResult&)>;

// Which parameters a call cannot do without. The value nothing also lets the work run when no file
// place was found.
enum class Needs
{
	nothing,
	filename,
	filenameAndContents,
	conflict,
};

struct DocCall
{
	const char* type;
	Needs needs;
	// Null: the listener is optional.
	const char* listenerWarning;
};

// The common pattern: checks in order, then the work on a worker and the event on the main thread.
void StartDocumentCall(lua_State* L, const DocCall& call, FileWork work)
{
	const DocParameters parameters = GetParameters(L);
	const std::string name = call.type;
	// A flag instead of an early return, so that docWrite({}) warns about both the filename and
	// the contents.
	bool refused = false;
	if (call.needs == Needs::filename || call.needs == Needs::filenameAndContents)
	{
		if (!parameters.filename)
		{
			OrvaneLuaWarning(L, "iCloud.%s() - filename parameter is missing or empty", call.type);
			refused = true;
		}
	}
	if (call.needs == Needs::filenameAndContents && !parameters.contents)
	{
		OrvaneLuaWarning(L, "iCloud.%s() - contents parameter is missing", call.type);
		refused = true;
	}
	if (call.needs == Needs::conflict && !parameters.conflict)
	{
		OrvaneLuaWarning(L, "iCloud.%s() - conflict parameter is missing or empty", call.type);
		refused = true;
	}
	if (refused)
	{
		return;
	}
	if (call.listenerWarning != nullptr && !parameters.hasListener)
	{
		OrvaneLuaWarning(L, "%s", call.listenerWarning);
		return;
	}
	// A container that does not open is no reason to stop here: the call goes on so that the
	// listener still gets its error event.
	const std::optional<Cloud::DocumentContainer> container = Cloud::DocumentContainer::open(parameters.containerId);
	std::optional<std::filesystem::path> place;
	if (call.needs == Needs::conflict)
	{
		// A data handle names a version file of this container and nothing else.
		if (container)
		{
			place = container->versionFile(*parameters.conflict);
		}
		if (!place && (container || !parameters.conflict->starts_with("file://")))
		{
			OrvaneLuaWarning(L, "iCloud.docConflictData() - invalid parameter. This function only accepts a 'dataHandle' field from iCloud.conflictsForFile()");
			return;
		}
	}
	else if (container && parameters.filename)
	{
		place = container->locate(*parameters.filename);
	}

	PluginICloud* library = PluginICloud::ToLibrary(L);
	// Taken after the last early return, since a reference made sooner would be left behind by a
	// refused call.
	const OrvaneLuaRef listener = parameters.hasListener ? NewListenerRef(L) : nullptr;
	library->Run([name, container, place, listener, work = std::move(work), needs = call.needs]() -> PluginICloud::Answer
		{
			DocResult result;
			try
			{
				// A filename that locate gave no place for skips the work, and the result keeps
				// its initial error state.
				if (container && (place || needs == Needs::nothing))
				{
					// docInit and docList normally have no place and get the documents folder
					// instead; both ignore the path.
					work(*container, place.value_or(container->documents()), result);
				}
			}
			catch (const Cloud::DocumentError& failure)
			{
				// Keeps the failure's own code; other exceptions are reported as readUnknown with
				// their text.
				result.Failed(failure);
			}
			catch (const std::exception& failure)
			{
				result.Failed(Cloud::DocumentError(Cloud::DocumentError::readUnknown, failure.what()));
			}
			// With nobody listening there is no event to build, and a failure of the work is
			// dropped with it.
			if (listener == nullptr)
			{
				return nullptr;
			}
			return [name, result, listener](lua_State* L)
			{
				CreateDocumentEvent(L, name.c_str(), result);
				OrvaneLuaDispatchEvent(L, listener, 0);
				OrvaneLuaDeleteRef(L, listener);
			}; });
}

} // namespace

// The lambda only clears the error flag, so success means that the container opened.
int PluginICloud::docInit(lua_State* L)
{
	StartDocumentCall(L, {"docInit", Needs::nothing, "iCloud.docInit() - onComplete parameter is missing or invalid"},
		[](const Cloud::DocumentContainer&, const std::filesystem::path&, DocResult& result)
		{ result.isError = false; });
	return 0;
}

// listAll is called without the opened container, so containerId only decides whether the listing
// is attempted.
int PluginICloud::docList(lua_State* L)
{
	// Without a container the answer is an error event, so that the script does not wait for ever.
	StartDocumentCall(L, {"docList", Needs::nothing, "iCloud.docList() - onComplete parameter is missing or invalid"},
		[](const Cloud::DocumentContainer&, const std::filesystem::path&, DocResult& result)
		{
			result.files = Cloud::DocumentContainer::listAll();
			result.isError = false;
		});
	return 0;
}

int PluginICloud::docWrite(lua_State* L)
{
	// FileWork receives no parameters, so the contents are read here and captured by the lambda.
	// StartDocumentCall still checks that they were given, and reading by length keeps zero bytes
	// intact.
	std::string contents;
	if (lua_istable(L, 1))
	{
		lua_getfield(L, 1, "contents");
		if (lua_type(L, -1) == LUA_TSTRING)
		{
			size_t length = 0;
			const char* bytes = lua_tolstring(L, -1, &length);
			contents.assign(bytes, length);
		}
		lua_pop(L, 1);
	}
	StartDocumentCall(L, {"docWrite", Needs::filenameAndContents, nullptr},
		[contents](const Cloud::DocumentContainer& container, const std::filesystem::path& file, DocResult& result)
		{
			container.write(file, contents);
			result.isError = false;
		});
	return 0;
}

int PluginICloud::docRead(lua_State* L)
{
	StartDocumentCall(L, {"docRead", Needs::filename, "iCloud.docRead() - onComplete parameter is missing or invalid"},
		[](const Cloud::DocumentContainer& container, const std::filesystem::path& file, DocResult& result)
		{
			result.contents = container.read(file);
			result.isError = false;
		});
	return 0;
}

int PluginICloud::docDelete(lua_State* L)
{
	StartDocumentCall(L, {"docDelete", Needs::filename, nullptr},
		[](const Cloud::DocumentContainer& container, const std::filesystem::path& file, DocResult& result)
		{
			container.remove(file);
			result.isError = false;
		});
	return 0;
}

int PluginICloud::docCheck(lua_State* L)
{
	// The answer travels in isError itself: a file that is not ubiquitous gives isError true
	// without an errorCode.
	StartDocumentCall(L, {"docCheck", Needs::filename, "iCloud.docCheck() - onComplete parameter is missing or empty"},
		[](const Cloud::DocumentContainer& container, const std::filesystem::path& file, DocResult& result)
		{ result.isError = !container.isUbiquitous(file); });
	return 0;
}

int PluginICloud::docDownload(lua_State* L)
{
	// Success means that startDownload returned without throwing, not that the file has arrived.
	StartDocumentCall(L, {"docDownload", Needs::filename, nullptr},
		[](const Cloud::DocumentContainer& container, const std::filesystem::path& file, DocResult& result)
		{
			container.startDownload(file);
			result.isError = false;
		});
	return 0;
}

int PluginICloud::docEvict(lua_State* L)
{
	StartDocumentCall(L, {"docEvict", Needs::filename, nullptr},
		[](const Cloud::DocumentContainer& container, const std::filesystem::path& file, DocResult& result)
		{
			container.evict(file);
			result.isError = false;
		});
	return 0;
}

int PluginICloud::docConflicts(lua_State* L)
{
	StartDocumentCall(L, {"docConflicts", Needs::filename, "iCloud.docConflicts() - onComplete parameter is missing or empty"},
		[](const Cloud::DocumentContainer& container, const std::filesystem::path& file, DocResult& result)
		{
			result.conflicts = container.unresolvedVersions(file);
			result.isError = false;
		});
	return 0;
}

int PluginICloud::docConflictData(lua_State* L)
{
	// The path received here is the version file that versionFile resolved from the handle, not a
	// name looked up with locate.
	StartDocumentCall(L, {"docConflictData", Needs::conflict, "iCloud.docConflictData() - onComplete parameter is missing or empty"},
		[](const Cloud::DocumentContainer& container, const std::filesystem::path& version, DocResult& result)
		{
			result.contents = container.read(version);
			result.isError = false;
		});
	return 0;
}

int PluginICloud::docResolve(lua_State* L)
{
	StartDocumentCall(L, {"docResolve", Needs::filename, nullptr},
		[](const Cloud::DocumentContainer& container, const std::filesystem::path& file, DocResult& result)
		{
			container.resolve(file);
			result.isError = false;
		});
	return 0;
}
