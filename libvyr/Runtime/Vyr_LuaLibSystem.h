// Vyr::LuaLibSystem: the "system" library of scripts (device identity, clock, paths,
// preferences, event sources, sensor rates, URLs) and the file-argument readers that the
// display, graphics, media and audio libraries share.
#pragma once

struct lua_State;

namespace Vyr
{

class LuaLibSystem
{
public:
	// Names longer than this make pathForFile answer nothing.
	static constexpr unsigned kMaxFileNameLength = 127;

	// Sets the global "system"; leaves the stack as it was.
	static void Initialize(lua_State* L);

	static const char* DirectoryConstantsBase();
	// A file name at index (advanced past it and past a directory constant that follows).
	static const char* ToFileArgs(lua_State* L, int& index, int& kind);
	// Reads {filename, baseDir, type} at index; on success pushes the full path (nil for a
	// resource that is not there).
	static bool ToFileArgTable(lua_State* L, int index, bool& isImage);
	// The body of system.pathForFile with its arguments from offset + 1.
	static int PathForFile(lua_State* L, int offset);
};

} // namespace Vyr
