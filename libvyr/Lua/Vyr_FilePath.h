// Vyr::FilePath: the Lua value that stands for an image file (a name and a base-directory
// code), made by the graphics library and consumed by masks.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;

namespace Vyr
{

class FilePath
{
public:
	static constexpr const char* kMetatableName = "FilePath";

	// A null file name leaves the name empty.
	FilePath(const char* fileName, int32_t baseDirectory);

	// Pushes a new FilePath owned by its userdata; answers 1.
	static int Push(lua_State* L, const char* fileName, int32_t baseDirectory);
	static void InitializeMetatable(lua_State* L);
	// The FilePath at index, or the standard argument error ("FilePath expected, got ...").
	static FilePath& Check(lua_State* L, int index);

	const std::string& GetFileName() const { return fFileName; }
	int32_t GetBaseDirectory() const { return fBaseDirectory; }

private:
	static int Finalize(lua_State* L);

	std::string fFileName;
	int32_t fBaseDirectory;
};

} // namespace Vyr
