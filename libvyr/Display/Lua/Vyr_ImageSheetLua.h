// The scripts' "ImageSheet" userdata: one counted reference to a Vyr::ImageSheet, made by
// graphics.newImageSheet from a file and an options table.
#pragma once

#include "Core/Vyr_SharedPtr.h"

struct lua_State;

namespace Vyr
{

class Display;
class ImageSheet;

class ImageSheetLua
{
public:
	static constexpr const char* kMetatableName = "ImageSheet";

	static void InitMetatable(lua_State* L);
	// graphics.newImageSheet(filename [, baseDir], options): the sheet, or nothing when the
	// image is missing, or nil when a frame lies outside it.
	static int NewImageSheet(lua_State* L, Display& display);
	// The sheet of the "ImageSheet" userdata at index, or an empty pointer.
	static SharedPtr<ImageSheet> ToImageSheet(lua_State* L, int index);

private:
	static int Finalize(lua_State* L);
};

} // namespace Vyr
