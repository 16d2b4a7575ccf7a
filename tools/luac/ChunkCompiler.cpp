// Compilation through the patched core: the chunk is loaded from source in a
// protected call and dumped with luaU_dump, which writes the engine's format.
#include "ChunkCompiler.h"

#include <cstring>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "lobject.h"
#include "lstate.h"
#include "lundump.h"

namespace Vyr::Luac
{
namespace
{

// The two headers differ only in the ninth byte, 0x04 against 0x08, so all twelve bytes have to be
// compared to tell the kinds apart.
constexpr unsigned char kEngineHeader[12] = {0x1B, 'L', 'u', 'a', 0x51, 0x00, 0x01, 0x04, 0x04, 0x04, 0x08, 0x00};
constexpr unsigned char kStock64Header[12] = {0x1B, 'L', 'u', 'a', 0x51, 0x00, 0x01, 0x04, 0x08, 0x04, 0x08, 0x00};

// lua_cpcall passes a single pointer, so the arguments and the place for the output travel
// together in here.
struct CompileJob
{
	std::string_view source;
	const std::string* chunkName;
	DebugInfo debugInfo;
	std::string* bytes;
};

int AppendToString(lua_State*, const void* data, size_t size, void* target)
{
	// The dump arrives in pieces that are joined here; returning 0 tells luaU_dump to go on.
	static_cast<std::string*>(target)->append(static_cast<const char*>(data), size);
	return 0;
}

// Hides the local-variable names of f and its nested functions while it lives.
class LocalNamesHidden
{
public:
	explicit LocalNamesHidden(Proto* f) { Hide(f); }
	~LocalNamesHidden()
	{
		// Lua uses this size again when it frees the array, so it has to be back before the state
		// is closed.
		for (auto& [f, size] : hidden_)
			f->sizelocvars = size;
	}
	LocalNamesHidden(const LocalNamesHidden&) = delete;
	LocalNamesHidden& operator=(const LocalNamesHidden&) = delete;

private:
	void Hide(Proto* f)
	{
		// The true size is noted before it is zeroed. A function with two nested ones gives three
		// entries.
		hidden_.emplace_back(f, f->sizelocvars);
		f->sizelocvars = 0;
		for (int i = 0; i < f->sizep; i++)
			Hide(f->p[i]);
	}
	std::vector<std::pair<Proto*, int>> hidden_;
};

int Compile(lua_State* L)
{
	auto* job = static_cast<CompileJob*>(lua_touserdata(L, 1));
	if (luaL_loadbuffer(L, job->source.data(), job->source.size(), job->chunkName->c_str()) != 0)
	{
		return lua_error(L);
	}
	// The loaded chunk is a Lua closure on top of the stack; its prototype is what gets dumped.
	Proto* f = clvalue(L->top - 1)->l.p;
	int status = 0;
	if (job->debugInfo == DebugInfo::kNoLocals)
	{
		// The inner scope restores the sizes before the status check below can raise an error.
		// Dumping with strip off keeps the other debug information, such as line numbers.
		LocalNamesHidden hidden(f);
		status = luaU_dump(L, f, AppendToString, job->bytes, 0);
	}
	else
	{
		status = luaU_dump(L, f, AppendToString, job->bytes, job->debugInfo == DebugInfo::kNone ? 1 : 0);
	}
	if (status != 0)
		return luaL_error(L, "cannot write the chunk");
	return 0;
}

struct LoadJob
{
	std::string_view bytes;
	const std::string* chunkName;
};

int Load(lua_State* L)
{
	// The job is the only argument lua_cpcall puts on the stack. The loaded function is never
	// called, so checking a chunk does not run it.
	auto* job = static_cast<LoadJob*>(lua_touserdata(L, 1));
	if (luaL_loadbuffer(L, job->bytes.data(), job->bytes.size(), job->chunkName->c_str()) != 0)
	{
		return lua_error(L);
	}
	return 0;
}

std::string TopMessage(lua_State* L)
{
	const char* text = lua_tostring(L, -1);
	return text ? text : "(error object is not a string)";
}

} // namespace

CompileResult CompileChunk(std::string_view source, const std::string& chunkName, DebugInfo debugInfo)
{
	CompileResult result;
	lua_State* L = luaL_newstate();
	if (!L)
	{
		result.message = "not enough memory";
		return result;
	}
	CompileJob job{source, &chunkName, debugInfo, &result.bytes};
	// lua_cpcall discards results, so the bytes come back through the job; on failure it leaves
	// the error object on the stack.
	if (lua_cpcall(L, Compile, &job) == 0)
	{
		result.ok = true;
	}
	else
	{
		// The message is copied out while the state still owns the text, and a partly written dump
		// is thrown away.
		result.message = TopMessage(L);
		result.bytes.clear();
	}
	lua_close(L);
	return result;
}

ChunkKind ClassifyChunk(std::string_view bytes)
{
	// Anything shorter than a header, empty input included, is kOther without being compared.
	if (bytes.size() >= sizeof(kEngineHeader))
	{
		if (std::memcmp(bytes.data(), kEngineHeader, sizeof(kEngineHeader)) == 0)
			return ChunkKind::kEngine;
		if (std::memcmp(bytes.data(), kStock64Header, sizeof(kStock64Header)) == 0)
			return ChunkKind::kStock64;
	}
	return ChunkKind::kOther;
}

bool ChunkLoads(std::string_view bytes, const std::string& chunkName, std::string* message)
{
	lua_State* L = luaL_newstate();
	if (!L)
	{
		if (message)
			*message = "not enough memory";
		return false;
	}
	LoadJob job{bytes, &chunkName};
	bool ok = lua_cpcall(L, Load, &job) == 0;
	// The message is written only on failure and only if the caller asked for it; after success it
	// keeps its old text.
	if (!ok && message)
		*message = TopMessage(L);
	lua_close(L);
	return ok;
}

} // namespace Vyr::Luac
