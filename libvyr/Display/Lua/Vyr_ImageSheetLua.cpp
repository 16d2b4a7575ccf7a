/*
 * Turns the arguments of graphics.newImageSheet into a sheet of frames over one loaded texture,
 * wrapped as Lua userdata. The texture is loaded first and the sheet is wrapped in its userdata
 * before frames are added, then the options choose one of three sources: a uniform grid, a list of
 * frame tables, or a list in spritesheet format. Both list readers check a frame against the sheet
 * bounds before adding it, and one bad frame turns the whole result into nil. InitMetatable has to
 * run before sheets are made, because the finalizer and the type check both rest on the registered
 * metatable.
 */
#include "Display/Lua/Vyr_ImageSheetLua.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Paint/Vyr_ImageSheet.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"

#include "Core/Vyr_Log.h"
#include "Lua/Vyr_Lua.h"
#include "Platform/Vyr_MPlatform.h"
#include "Renderer/Vyr_Texture.h"

#include "lauxlib.h"
#include "lua.h"

#include <new>
#include <string>

namespace Vyr
{

namespace
{

// A missing or non-numeric field reads as 0, so callers treat 0 as "not given". The stack is left
// as it was found.
int32_t IntField(lua_State* L, int table, const char* key)
{
	lua_getfield(L, table, key);
	auto value = int32_t(lua_tointeger(L, -1));
	lua_pop(L, 1);
	return value;
}

// The frame number serves the log message alone; the refusal itself is passed up by the caller as
// false.
bool FrameFits(const ImageSheet& sheet, int number, int32_t x, int32_t y, int32_t w, int32_t h)
{
	if (sheet.Contains(x, y, w, h))
	{
		return true;
	}
	Vyr_Log("WARNING: graphics.newImageSheet() frame %d (x,y,w,h) = (%d,%d,%d,%d) lies outside the sheet "
			"(w,h) = (%d,%d)\n",
		number, x, y, w, h, sheet.GetWidth(), sheet.GetHeight());
	return false;
}

// False when a frame was refused; Lua errors leave through longjmp, so the sheet is held by its userdata.
bool AddFrameList(lua_State* L, ImageSheet& sheet, int list)
{
	int count = int(lua_objlen(L, list));
	for (int i = 1; i <= count; ++i)
	{
		lua_rawgeti(L, list, i);
		if (!lua_istable(L, -1))
		{
			luaL_error(L,
				"for multiple frame sizes, 'options' should contain an numerically-ordered array of tables. However, "
				"element %d, i.e. options[%d], was not a table.",
				i, i);
		}
		int e = lua_gettop(L);
		int32_t x = IntField(L, e, "x"), y = IntField(L, e, "y");
		int32_t w = IntField(L, e, "width"), h = IntField(L, e, "height");
		int32_t sourceWidth = IntField(L, e, "sourceWidth"), sourceHeight = IntField(L, e, "sourceHeight");
		if (!FrameFits(sheet, i, x, y, w, h))
		{
			// The element is popped on this path too, because NewImageSheet pops its two lists
			// afterwards and counts on a balanced stack.
			lua_pop(L, 1);
			return false;
		}
		ImageSheetFrame& frame = sheet.AddFrame(x, y, w, h);
		// A frame smaller than its source in either direction counts as trimmed: 60x64 cut from a
		// 64x64 source is trimmed, while one with no source fields compares against 0 and stays
		// whole.
		if (w < sourceWidth || h < sourceHeight)
		{
			frame.Trim(IntField(L, e, "sourceX"), IntField(L, e, "sourceY"), sourceWidth, sourceHeight);
		}
		lua_pop(L, 1);
	}
	return true;
}

// Same contract as AddFrameList, but each element holds nested tables, and trimming follows its
// spriteTrimmed flag instead of a size comparison.
bool AddSpriteSheetList(lua_State* L, ImageSheet& sheet, int list)
{
	int count = int(lua_objlen(L, list));
	for (int i = 1; i <= count; ++i)
	{
		lua_rawgeti(L, list, i);
		if (!lua_istable(L, -1))
		{
			luaL_error(L,
				"for multiple frame sizes using spritesheet format, 'options.frames' should be a numerically-ordered "
				"array of tables. However, element %d, i.e. options.frames[%d], was not a table.",
				i, i);
		}
		int e = lua_gettop(L);
		// Slots fill in table order: 0-1 are the spriteColorRect x and y, 2-5 the textureRect x,
		// y, width and height, 6-7 the spriteSourceSize width and height. Reordering the key
		// tables would shift the indexes used below.
		int32_t values[8] = {};
		const char* const kTables[] = {"spriteColorRect", "textureRect", "spriteSourceSize"};
		const char* const kKeys[][4] = {{"x", "y"}, {"x", "y", "width", "height"}, {"width", "height"}};
		int slot = 0;
		for (int t = 0; t < 3; ++t)
		{
			lua_getfield(L, e, kTables[t]);
			// Shorter rows end at a null key. The slot advances even when the nested table is
			// absent, so a missing spriteColorRect leaves zeros in 0-1 and textureRect still
			// starts at 2.
			for (int k = 0; k < 4 && kKeys[t][k]; ++k, ++slot)
			{
				values[slot] = lua_istable(L, -1) ? IntField(L, lua_gettop(L), kKeys[t][k]) : 0;
			}
			lua_pop(L, 1);
		}
		lua_getfield(L, e, "spriteTrimmed");
		bool trimmed = lua_toboolean(L, -1) != 0;
		lua_pop(L, 1);
		if (!FrameFits(sheet, i, values[2], values[3], values[4], values[5]))
		{
			lua_pop(L, 1);
			return false;
		}
		ImageSheetFrame& frame = sheet.AddFrame(values[2], values[3], values[4], values[5]);
		if (trimmed)
		{
			frame.Trim(values[0], values[1], values[6], values[7]);
		}
		lua_pop(L, 1);
	}
	return true;
}

} // namespace

void ImageSheetLua::InitMetatable(lua_State* L)
{
	Lua::InitializeGCMetatable(L, kMetatableName, Finalize);
}

// Only the counted reference is destroyed here; Lua frees the userdata block that holds it, so it
// must not be deleted.
int ImageSheetLua::Finalize(lua_State* L)
{
	auto* holder = static_cast<SharedPtr<ImageSheet>*>(luaL_checkudata(L, 1, kMetatableName));
	holder->~SharedPtr<ImageSheet>();
	return 0;
}

SharedPtr<ImageSheet> ImageSheetLua::ToImageSheet(lua_State* L, int index)
{
	void* data = lua_touserdata(L, index);
	// lua_getmetatable pushes nothing when it fails, so this early return leaves the stack
	// balanced.
	if (!data || !lua_getmetatable(L, index))
	{
		return SharedPtr<ImageSheet>();
	}
	luaL_getmetatable(L, kMetatableName);
	bool matches = lua_rawequal(L, -1, -2) != 0;
	lua_pop(L, 2);
	// The cast is valid only after the metatable matched. The caller gets its own counted
	// reference, which does not depend on the userdata staying alive.
	return matches ? *static_cast<SharedPtr<ImageSheet>*>(data) : SharedPtr<ImageSheet>();
}

int ImageSheetLua::NewImageSheet(lua_State* L, Display& display)
{
	int type = lua_type(L, 1);
	if (type != LUA_TSTRING && type != LUA_TNUMBER)
	{
		return luaL_argerror(L, 1, "string (filename) expected");
	}
	const char* name = lua_tostring(L, 1);
	int options = 2;
	int kind = MPlatform::kResourceDirectory;
	// A base directory is recognised by being light userdata; it then moves the options table from
	// argument 2 to 3.
	if (lua_islightuserdata(L, 2))
	{
		kind = EnumForUserdata(Lua::DirectoryConstantsBase(), lua_touserdata(L, 2), MPlatform::kDirectoryKindCount,
			MPlatform::kResourceDirectory);
		options = 3;
	}
	if (!lua_istable(L, options))
	{
		return luaL_argerror(L, options, "table (options) expected");
	}
	SharedPtr<TextureResource> texture = display.GetTextureFactory().FindOrCreate(
		name, kind, TextureFactory::kImageSuffixFlag | TextureFactory::kFullResolutionFlag, false);
	if (!texture.IsValid() || !texture->GetTexture())
	{
		return 0;
	}
	const DisplayDefaults& defaults = display.GetDefaults();
	uint32_t width = texture->GetTexture()->GetWidth(), height = texture->GetTexture()->GetHeight();
	auto* sheet = new ImageSheet(texture, width, height, IntField(L, options, "sheetContentWidth"),
		IntField(L, options, "sheetContentHeight"), defaults.IsImageSheetSampledInsideFrame(),
		defaults.IsImageSheetFrameTrimCorrected());
	// The userdata takes the reference and gets its metatable before any frame is read, so an
	// error raised by a bad list element leaves the sheet to the garbage collector.
	new (lua_newuserdata(L, sizeof(SharedPtr<ImageSheet>))) SharedPtr<ImageSheet>(sheet);
	luaL_getmetatable(L, kMetatableName);
	lua_setmetatable(L, -2);

	bool fits = true;
	// A positive numFrames wins over both lists. With no such count, "frames" is tried before
	// "spriteSheetFrames"; with neither, the sheet is returned without frames being added here.
	if (IntField(L, options, "numFrames") > 0)
	{
		ImageSheetGrid grid;
		grid.fNumFrames = IntField(L, options, "numFrames");
		grid.fWidth = IntField(L, options, "width");
		grid.fHeight = IntField(L, options, "height");
		grid.fBorder = IntField(L, options, "border");
		grid.fSourceX = IntField(L, options, "sourceX");
		grid.fSourceY = IntField(L, options, "sourceY");
		grid.fSourceWidth = IntField(L, options, "sourceWidth");
		grid.fSourceHeight = IntField(L, options, "sourceHeight");
		ImageSheet::GridResult result;
		{
			// The message is on the Lua stack before the error leaves this frame.
			std::string message;
			result = sheet->AddGrid(grid, message);
			// Pushed whatever the result: it is the error value for too many frames and is popped
			// again on success.
			lua_pushstring(L, message.c_str());
		}
		if (result == ImageSheet::kGridBadFrameSize)
		{
			return luaL_argerror(L, options,
				"for single frame size, 'options' table must contain valid 'width' and 'height' values");
		}
		if (result == ImageSheet::kGridTooManyFrames)
		{
			return lua_error(L);
		}
		lua_pop(L, 1);
	}
	else
	{
		lua_getfield(L, options, "frames");
		lua_getfield(L, options, "spriteSheetFrames");
		if (lua_istable(L, -2))
		{
			// Both fields were pushed, nil or not, so "frames" sits one below the top and
			// "spriteSheetFrames" at the top.
			fits = AddFrameList(L, *sheet, lua_gettop(L) - 1);
		}
		else if (lua_istable(L, -1))
		{
			fits = AddSpriteSheetList(L, *sheet, lua_gettop(L));
		}
		lua_pop(L, 2);
	}
	if (!fits)
	{
		// The nil lands above the userdata and becomes the single result; the refused sheet is
		// left to the collector.
		lua_pushnil(L);
	}
	return 1;
}

} // namespace Vyr
