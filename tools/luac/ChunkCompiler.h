// Compiles Lua source into the engine's precompiled-chunk format
// and tells chunks in that format from others; the core of orvane-luac.
#pragma once

#include <string>
#include <string_view>

namespace Vyr::Luac
{

// How much debug information a compiled chunk keeps.
enum class DebugInfo
{
	kAll, // line information, local and upvalue names, source name
	kNoLocals, // everything but local-variable names (the embedded modules)
	kNone, // nothing: the stock `luac -s` stripping
};

struct CompileResult
{
	bool ok = false;
	std::string bytes; // the chunk, when ok
	std::string message; // the compiler's message, when not ok
};

// Compiles source under chunkName (the name errors report, as in
// luaL_loadbuffer). Never throws; a script error is a result with its message.
CompileResult CompileChunk(std::string_view source, const std::string& chunkName, DebugInfo debugInfo);

enum class ChunkKind
{
	kEngine, // the engine's 12-byte header with 4-byte length fields
	kStock64, // a stock Lua 5.1 chunk of a 64-bit platform (8-byte length fields)
	kOther, // any other text or header
};

ChunkKind ClassifyChunk(std::string_view bytes);

// Loads bytes as a chunk with the engine's core; on failure gives the loader's message.
bool ChunkLoads(std::string_view bytes, const std::string& chunkName, std::string* message);

} // namespace Vyr::Luac
