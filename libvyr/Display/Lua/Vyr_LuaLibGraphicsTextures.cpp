// The graphics library's textures: graphics.newTexture (image, canvas, mask canvas and
// capture textures that scripts own), graphics.releaseTextures and graphics.newOutline.
#include "Display/Lua/Vyr_LuaLibGraphics.h"

#include "Display/Paint/Vyr_BitmapPaint.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Paint/Vyr_ImageSheet.h"
#include "Display/Lua/Vyr_ImageSheetLua.h"
#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"
#include "Display/Geometry/Vyr_TraceBitmapOutline.h"

#include "Lua/Vyr_Lua.h"
#include "Platform/Vyr_MPlatform.h"
#include "Platform/Vyr_PlatformSurface.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Vyr
{

namespace
{

// Numbers the canvas and capture textures of the process.
unsigned sCanvasCounter = 0;
// Like the canvas counter it only grows, so each new texture gets its own name in the cache.
unsigned sCaptureCounter = 0;

// Without a renderer that knows its limit, sides stay at a size a GPU can hold.
constexpr int32_t kFallbackMaxTextureSize = 8192;

Display& GraphicsDisplay(lua_State* L)
{
	return *static_cast<Display*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Reads strictly: a numeric string counts as missing and yields the fallback.
float NumberField(lua_State* L, int table, const char* key, float fallback)
{
	lua_getfield(L, table, key);
	const float value = lua_type(L, -1) == LUA_TNUMBER ? float(lua_tonumber(L, -1)) : fallback;
	lua_pop(L, 1);
	// NaN is no size.
	return value == value ? value : fallback;
}

// A whole number of pixels kept inside int32 (0 when missing or not a number).
int32_t PixelField(lua_State* L, int table, const char* key)
{
	lua_getfield(L, table, key);
	const lua_Number value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
	lua_pop(L, 1);
	// The negated test catches NaN along with everything below 1. So 0.5 gives 0, while 12.7 is
	// cut to 12 below.
	if (!(value >= 1))
	{
		return 0;
	}
	// The limit is compared before the cast, because converting a larger number to int32_t is
	// undefined.
	return value >= lua_Number(INT32_MAX) ? INT32_MAX : int32_t(value);
}

// Keeps a texture side between 1 and the limit. With a limit of 4096, a side of 5000 becomes 4096,
// and 0.3 or NaN becomes 1.
int32_t ClampSide(const Display& display, float side)
{
	const int32_t limit = display.GetMaxTextureSize() > 0 ? display.GetMaxTextureSize() : kFallbackMaxTextureSize;
	if (!(side >= 1.f))
	{
		return 1;
	}
	return side >= float(limit) ? limit : int32_t(side);
}

// The last step of all three texture kinds. An invalid resource returns nothing to the script; a
// valid one is put in the factory's cache before its proxy is pushed.
int PushTexture(lua_State* L, TextureFactory& factory, const SharedPtr<TextureResource>& resource)
{
	if (!resource.IsValid())
	{
		return 0;
	}
	factory.AddToCache(resource);
	resource->PushProxy(L);
	return 1;
}

int NewImageTexture(lua_State* L, Display& display, int params)
{
	lua_getfield(L, params, "filename");
	if (lua_type(L, -1) != LUA_TSTRING)
	{
		return luaL_error(L, "bad argument #1 to 'newTexture' ('filename' expected, got %s)", luaL_typename(L, -1));
	}
	// Copied because the three fields are popped before the name is used.
	const std::string name = lua_tostring(L, -1);
	lua_getfield(L, params, "baseDir");
	// Only a light userdata constant selects a directory; anything else means the resource
	// directory.
	const int kind = lua_islightuserdata(L, -1) ? EnumForUserdata(Lua::DirectoryConstantsBase(), lua_touserdata(L, -1),
													  MPlatform::kDirectoryKindCount, MPlatform::kResourceDirectory)
												: MPlatform::kResourceDirectory;
	lua_getfield(L, params, "isMask");
	const bool isMask = lua_toboolean(L, -1) != 0;
	lua_pop(L, 3);
	TextureFactory& factory = display.GetTextureFactory();
	return PushTexture(L, factory,
		factory.FindOrCreate(
			name, kind, TextureFactory::kImageSuffixFlag | TextureFactory::kFullResolutionFlag, isMask));
}

// A canvas has a size in content units and one in pixels, and either can be derived from the
// other. Only when a side is given in neither form does the call fail.
int NewCanvasTexture(lua_State* L, Display& display, int params, bool isMask)
{
	float width = NumberField(L, params, "width", -1.f);
	float height = NumberField(L, params, "height", -1.f);
	const int32_t givenPixelWidth = PixelField(L, params, "pixelWidth");
	const int32_t givenPixelHeight = PixelField(L, params, "pixelHeight");
	// A missing content width takes the pixel width as it is, without scaling. The height below
	// works the same way.
	if (!(width > 0) && givenPixelWidth > 0)
	{
		width = float(givenPixelWidth);
	}
	if (!(height > 0) && givenPixelHeight > 0)
	{
		height = float(givenPixelHeight);
	}
	if (!(width > 0 && height > 0))
	{
		OrvaneLuaError(L, "display.newTexture() requires valid width and height");
		return 0;
	}
	float pixelWidth = float(givenPixelWidth);
	float pixelHeight = float(givenPixelHeight);
	// At least one pixel side is missing, so both are computed from the content size and a given
	// one is then put back. If the conversion doubles sizes, 100 by 50 with pixelWidth 400 becomes
	// 200 by 100 and then 400 by 100.
	if (givenPixelWidth <= 0 || givenPixelHeight <= 0)
	{
		float x = 0.f, y = 0.f;
		pixelWidth = width;
		pixelHeight = height;
		display.ContentToScreen(x, y, pixelWidth, pixelHeight);
		if (givenPixelWidth > 0)
		{
			pixelWidth = float(givenPixelWidth);
		}
		else if (givenPixelHeight > 0)
		{
			pixelHeight = float(givenPixelHeight);
		}
	}
	char name[48];
	// The number makes the name unique. The longest one, with a ten-digit counter, fits well
	// within 48 characters.
	std::snprintf(name, sizeof(name), "orvane://FBOgo_%u", sCanvasCounter++);
	TextureFactory& factory = display.GetTextureFactory();
	return PushTexture(L, factory,
		factory.CreateCanvas(
			name, ClampSide(display, pixelWidth), ClampSide(display, pixelHeight), isMask, width, height));
}

// Unlike a canvas, a capture takes no pixel size from the script: it follows from the content size
// and the surface.
int NewCaptureTexture(lua_State* L, Display& display, int params)
{
	const float width = NumberField(L, params, "width", -1.f);
	const float height = NumberField(L, params, "height", -1.f);
	if (!(width > 0 && height > 0))
	{
		OrvaneLuaError(L, "display.newTexture() requires valid width and height");
		return 0;
	}
	float x = 0.f, y = 0.f, pixelWidth = width, pixelHeight = height;
	display.ContentToScreen(x, y, pixelWidth, pixelHeight);
	const int screenWidth = display.ScreenPixelWidth();
	const int screenHeight = display.ScreenPixelHeight();
	// Both divisors are checked first. The ratio carries screen pixels over to the surface's own:
	// a surface 2000 wide on a screen of 1000 doubles the width.
	if (screenWidth > 0 && screenHeight > 0)
	{
		pixelWidth *= float(display.GetSurface().Width()) / float(screenWidth);
		pixelHeight *= float(display.GetSurface().Height()) / float(screenHeight);
	}
	char name[48];
	std::snprintf(name, sizeof(name), "orvane://FBOcap_%u", sCaptureCounter++);
	TextureFactory& factory = display.GetTextureFactory();
	return PushTexture(L, factory,
		factory.CreateCapture(name, ClampSide(display, pixelWidth), ClampSide(display, pixelHeight), width, height));
}

} // namespace

// Reads the "type" field and hands the table to the function for that kind, which returns the
// number of results it pushed.
int LuaLibGraphics::NewTexture(lua_State* L)
{
	Display& display = GraphicsDisplay(L);
	if (!lua_istable(L, 1))
	{
		OrvaneLuaError(L, "display.newTexture() requires a table");
		return 0;
	}
	lua_getfield(L, 1, "type");
	const char* type = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
	// A copy is needed because the string is popped before it is compared.
	const std::string kind = type ? type : "";
	lua_pop(L, 1);
	if (!type)
	{
		OrvaneLuaError(L, "display.newTexture() requires type field in parameters table");
		return 0;
	}
	if (kind == "image")
	{
		return NewImageTexture(L, display, 1);
	}
	if (kind == "canvas" || kind == "maskCanvas")
	{
		return NewCanvasTexture(L, display, 1, kind == "maskCanvas");
	}
	if (kind == "capture")
	{
		return NewCaptureTexture(L, display, 1);
	}
	OrvaneLuaError(L, "display.newTexture() unrecognized type");
	return 0;
}

// The kind may be given as a string or as the "type" field of a table.
int LuaLibGraphics::ReleaseTextures(lua_State* L)
{
	const char* name = nullptr;
	if (lua_type(L, 1) == LUA_TSTRING)
	{
		name = lua_tostring(L, 1);
	}
	else if (lua_istable(L, 1))
	{
		lua_getfield(L, 1, "type");
		// The field is left on the stack on purpose, as name points into it until the comparison
		// is done.
		name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
	}
	// The position in this list is the number handed to ReleaseByType, so the order matters.
	static const char* const kKinds[] = {"image", "canvas", "capture", "external"};
	// 4 lies one past the named kinds and is what the factory receives for a missing or unknown
	// name.
	int kind = 4;
	for (int i = 0; name && i < 4; i++)
	{
		kind = std::strcmp(name, kKinds[i]) == 0 ? i : kind;
	}
	GraphicsDisplay(L).GetTextureFactory().ReleaseByType(kind);
	return 0;
}

// The image is either a file name or a frame of an image sheet. The result is one flat array of x
// and y values, or nothing if there is no usable bitmap or no outline.
int LuaLibGraphics::NewOutline(lua_State* L)
{
	Display& display = GraphicsDisplay(L);
	const float coarseness = float(luaL_checknumber(L, 1));
	std::unique_ptr<BitmapPaint> paint;
	// A width of -1 stands for the whole bitmap; only the sheet branch sets a rectangle.
	int x = 0, y = 0, width = -1, height = -1;
	if (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER)
	{
		const int kind = lua_islightuserdata(L, 3) ? EnumForUserdata(Lua::DirectoryConstantsBase(), lua_touserdata(L, 3),
														 MPlatform::kDirectoryKindCount, MPlatform::kResourceDirectory)
												   : MPlatform::kResourceDirectory;
		paint.reset(BitmapPaint::NewBitmap(display, lua_tostring(L, 2), kind, TextureFactory::kImageSuffixFlag));
	}
	else if (SharedPtr<ImageSheet> sheet = ImageSheetLua::ToImageSheet(L, 2); sheet.IsValid())
	{
		const lua_Number number = lua_tonumber(L, 3);
		// Frame numbers start at 1. A missing number reads as 0 and becomes 1, and the upper bound
		// keeps the cast to int defined. With 8 frames, number 99 is cut to 8 and gives index 7.
		const int frameNumber = !(number >= 1) ? 1 : (number >= 1e9 ? 1000000000 : int(number));
		const ImageSheetFrame* frame = sheet->GetFrame(std::min(frameNumber, sheet->GetFrameCount()) - 1);
		if (!frame)
		{
			return 0;
		}
		// The frame's position and size are multiplied by its scales to reach the pixels of the
		// bitmap, then cut to whole numbers.
		x = int(float(frame->fX) * frame->fScaleX);
		y = int(float(frame->fY) * frame->fScaleY);
		width = int(float(frame->fWidth) * frame->fScaleX);
		height = int(float(frame->fHeight) * frame->fScaleY);
		paint.reset(new BitmapPaint(sheet->GetTexture()));
	}
	PlatformBitmap* bitmap = paint ? paint->GetBitmap() : nullptr;
	// The tracer reads four bytes a pixel.
	if (!bitmap || PlatformBitmap::BytesPerPixel(bitmap->GetFormat()) != 4)
	{
		return 0;
	}
	const int bitmapWidth = int(bitmap->Width());
	const int bitmapHeight = int(bitmap->Height());
	if (width < 0)
	{
		width = bitmapWidth;
		height = bitmapHeight;
	}
	// A frame that reaches past the bitmap is traced as far as the bitmap goes.
	x = std::clamp(x, 0, bitmapWidth);
	y = std::clamp(y, 0, bitmapHeight);
	// The size is clamped after the position, since the room left depends on it. In a bitmap 256
	// wide, a frame at x = 200 with width 100 is traced for 56 pixels.
	width = std::clamp(width, 0, bitmapWidth - x);
	height = std::clamp(height, 0, bitmapHeight - y);
	// The bits are read only between Lock and Unlock; the outline is a separate vector and stays
	// usable after both calls.
	bitmap->Lock();
	const auto* bits = static_cast<const unsigned char*>(bitmap->GetBits());
	std::vector<Vertex2> outline;
	if (bits && width > 0 && height > 0)
	{
		int alpha = 0;
		PlatformBitmap::GetColorByteIndexes(bitmap->GetFormat(), &alpha, nullptr, nullptr, nullptr);
		// Rows are stepped by the full bitmap width, not by the frame's. A format without an alpha
		// index uses byte 0, and coarseness is raised to at least 1.
		outline = TraceBitmapOutline(
			bits, x, y, width, height, bitmapWidth, alpha < 0 ? 0 : alpha, std::max(1.f, coarseness));
	}
	bitmap->FreeBits();
	bitmap->Unlock();
	if (outline.empty())
	{
		return 0;
	}
	// Each point takes two slots: point 1 fills 1 and 2, point 2 fills 3 and 4.
	lua_createtable(L, int(outline.size() * 2), 0);
	int i = 1;
	for (const Vertex2& point : outline)
	{
		lua_pushnumber(L, point.x);
		lua_rawseti(L, -2, i++);
		lua_pushnumber(L, point.y);
		lua_rawseti(L, -2, i++);
	}
	return 1;
}

} // namespace Vyr
