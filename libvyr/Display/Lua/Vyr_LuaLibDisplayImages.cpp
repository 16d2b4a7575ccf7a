// The display library's images: newImage and newImageRect from a file or an image-sheet
// frame, and the image paint tables of fill and stroke.
#include "Display/Lua/Vyr_LuaLibDisplay.h"

#include "Display/Paint/Vyr_BitmapPaint.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Lua/Vyr_DisplayObjectFactories.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Paint/Vyr_ImageSheet.h"
#include "Display/Lua/Vyr_ImageSheetLua.h"
#include "Display/Paint/Vyr_ImageSheetPaint.h"
#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "Display/Objects/Vyr_RectObject.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"

#include "Lua/Vyr_Lua.h"
#include "Platform/Vyr_MPlatform.h"
#include "Renderer/Vyr_Texture.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <climits>
#include <memory>

namespace Vyr
{

namespace
{

// A frame number from a script, kept inside int (NaN reads as 0).
int FrameNumber(lua_State* L, int index)
{
	const lua_Number n = lua_tonumber(L, index);
	if (!(n > INT_MIN) || !(n < INT_MAX))
	{
		return n >= INT_MAX ? INT_MAX : 0;
	}
	return int(n);
}

// A base-directory constant at index moves the arguments after it by one.
int OptionalDirectory(lua_State* L, int& next)
{
	if (!lua_islightuserdata(L, next))
	{
		return MPlatform::kResourceDirectory;
	}
	const int kind = EnumForUserdata(Lua::DirectoryConstantsBase(), lua_touserdata(L, next),
		MPlatform::kDirectoryKindCount, MPlatform::kResourceDirectory);
	++next;
	return kind;
}

void WarnWithoutPixels(lua_State* L, const BitmapPaint& paint, const char* name)
{
	const PlatformBitmap* bitmap = paint.GetBitmap();
	if (bitmap && bitmap->NumBytes() == 0)
	{
		OrvaneLuaWarning(L, "file '%s' does not contain a valid image", name);
	}
}

// The upright size the image shows at: its bitmap's when it has one, else its texture's.
void ImageSize(const BitmapPaint& paint, float& width, float& height)
{
	width = height = 0.f;
	if (const PlatformBitmap* bitmap = paint.GetBitmap())
	{
		// A sideways image would be squeezed into its stored shape otherwise.
		width = float(bitmap->UprightWidth());
		height = float(bitmap->UprightHeight());
	}
	else if (const Texture* texture = paint.GetTexture())
	{
		width = float(texture->GetWidth());
		height = float(texture->GetHeight());
	}
}

// Legacy positions name the top-left corner.
void PlaceImage(Display& display, DisplayObject& object, float x, float y, float width, float height)
{
	if (display.GetDefaults().IsV1Compatibility())
	{
		x += width * 0.5f;
		y += height * 0.5f;
	}
	object.Translate(x, y);
}

// Inserts the image and then gives it its paint; the paint goes when the image cannot be placed.
int PushImage(lua_State* L, Display& display, ShapeObject* image, GroupObject* parent, std::unique_ptr<Paint> paint)
{
	if (0 == LuaLibDisplay::AssignParentAndPush(L, display, image, parent))
	{
		return 0;
	}
	image->SetFill(paint.release());
	return 1;
}

// Inserts the image, gives it its paint and moves it to (x, y).
int PushImageAt(lua_State* L, Display& display, ShapeObject* image, GroupObject* parent, std::unique_ptr<Paint> paint,
	float x, float y, float width, float height)
{
	if (0 == PushImage(L, display, image, parent, std::move(paint)))
	{
		return 0;
	}
	PlaceImage(display, *image, x, y, width, height);
	return 1;
}

// A rectangle of that size from the pending factory, else image() makes the engine's.
template <class Image>
ShapeObject* NewImageObject(Display& display, DisplayObjectFactories::Rect factory, float width, float height, Image image)
{
	return factory ? factory(display.GetAllocator(), width, height) : image(display.GetAllocator(), width, height);
}

// Logs the error of a width or height that is not a number; false then.
bool ReadSize(lua_State* L, int index, float& width, float& height)
{
	const char* const names[2] = {"width", "height"};
	for (int i = 0; i < 2; i++)
	{
		if (lua_type(L, index + i) != LUA_TNUMBER)
		{
			OrvaneLuaError(L, "display.newImageRect() bad argument #%d: %s expected, but got %s", index + i, names[i],
				luaL_typename(L, index + i));
			return false;
		}
	}
	width = float(lua_tonumber(L, index));
	height = float(lua_tonumber(L, index + 1));
	return true;
}

int FrameBelowOne(lua_State* L, int frame)
{
	OrvaneLuaWarning(
		L, "display.newImage( imageGroup, frameIndex ) given an invalid frameIndex (%d). Defaulting to 1", frame);
	return 1;
}

} // namespace

int LuaLibDisplay::NewImage(lua_State* L)
{
	Display& display = GetDisplay(L);
	auto factory = reinterpret_cast<DisplayObjectFactories::Rect>(display.TakePendingObjectFactory());
	int a = 1;
	GroupObject* parent = OptionalParent(L, a);
	if (lua_isstring(L, a))
	{
		const char* name = lua_tostring(L, a);
		int next = a + 1;
		const int kind = OptionalDirectory(L, next);
		float x = 0.f, y = 0.f;
		if (lua_type(L, next) == LUA_TNUMBER && lua_type(L, next + 1) == LUA_TNUMBER)
		{
			x = float(lua_tonumber(L, next));
			y = float(lua_tonumber(L, next + 1));
			next += 2;
		}
		const bool isFullResolution = lua_type(L, next) == LUA_TBOOLEAN && lua_toboolean(L, next);
		// Owned here until the image takes it: a plug-in's creation callback may raise an error.
		BitmapPaint* bitmap = BitmapPaint::NewBitmap(
			display, name, kind, isFullResolution ? TextureFactory::kFullResolutionFlag : 0u);
		if (!bitmap)
		{
			return 0;
		}
		std::unique_ptr<Paint> paint(bitmap);
		WarnWithoutPixels(L, *bitmap, name);
		float width, height;
		ImageSize(*bitmap, width, height);
		ShapeObject* image = NewImageObject(display, factory, width, height, &RectObject::NewImage);
		if (0 == PushImageAt(L, display, image, parent, std::move(paint), x, y, width, height))
		{
			return 0;
		}
		// A plug-in's image from a file is one too.
		image->SetClassName("ImageObject");
		return 1;
	}
	SharedPtr<ImageSheet> sheet = ImageSheetLua::ToImageSheet(L, a);
	if (!sheet.IsValid())
	{
		OrvaneLuaError(L, "display.newImage() bad argument #%d: filename or image sheet expected, but got %s", a,
			luaL_typename(L, a));
		return 0;
	}
	int frame = FrameNumber(L, a + 1);
	if (frame < 1)
	{
		frame = FrameBelowOne(L, frame);
	}
	else if (frame > sheet->GetFrameCount())
	{
		OrvaneLuaWarning(L,
			"display.newImage( imageGroup, frameIndex ) given an invalid frameIndex (%d). Defaulting to max frame",
			frame);
		frame = sheet->GetFrameCount();
	}
	float x = 0.f, y = 0.f;
	if (lua_type(L, a + 2) == LUA_TNUMBER && lua_type(L, a + 3) == LUA_TNUMBER)
	{
		x = float(lua_tonumber(L, a + 2));
		y = float(lua_tonumber(L, a + 3));
	}
	std::unique_ptr<ImageSheetPaint> paint(ImageSheetPaint::NewImageSheetPaint(sheet, frame - 1));
	if (!paint)
	{
		return 0;
	}
	const ImageSheetFrame* record = paint->GetFrame();
	const float width = record ? float(record->fWidth) : 0.f;
	const float height = record ? float(record->fHeight) : 0.f;
	ShapeObject* image = NewImageObject(display, factory, width, height, &RectObject::NewRect);
	return PushImageAt(L, display, image, parent, std::move(paint), x, y, width, height);
}

int LuaLibDisplay::NewImageRect(lua_State* L)
{
	Display& display = GetDisplay(L);
	auto factory = reinterpret_cast<DisplayObjectFactories::Rect>(display.TakePendingObjectFactory());
	int a = 1;
	GroupObject* parent = OptionalParent(L, a);
	std::unique_ptr<Paint> paint;
	float width = 0.f, height = 0.f;
	if (lua_isstring(L, a))
	{
		const char* name = lua_tostring(L, a);
		int next = a + 1;
		const int kind = OptionalDirectory(L, next);
		if (!ReadSize(L, next, width, height))
		{
			return 0;
		}
		BitmapPaint* bitmap = BitmapPaint::NewBitmap(
			display, name, kind, TextureFactory::kImageSuffixFlag | TextureFactory::kFullResolutionFlag);
		if (!bitmap)
		{
			return 0;
		}
		paint.reset(bitmap);
		WarnWithoutPixels(L, *bitmap, name);
	}
	else if (SharedPtr<ImageSheet> sheet = ImageSheetLua::ToImageSheet(L, a); sheet.IsValid())
	{
		int frame = FrameNumber(L, a + 1);
		if (frame < 1)
		{
			frame = FrameBelowOne(L, frame);
		}
		if (!ReadSize(L, a + 2, width, height))
		{
			return 0;
		}
		// The paint keeps the frame inside the sheet.
		paint.reset(ImageSheetPaint::NewImageSheetPaint(sheet, frame - 1));
		if (!paint)
		{
			return 0;
		}
	}
	else
	{
		OrvaneLuaError(L, "display.newImageRect() bad argument #%d: filename or image sheet expected, but got %s", a,
			luaL_typename(L, a));
		return 0;
	}
	// The paint stays owned here while a plug-in's creation callback runs: it may raise an error.
	ShapeObject* image = NewImageObject(display, factory, width, height, &RectObject::NewRect);
	return PushImage(L, display, image, parent, std::move(paint));
}

int LuaLibDisplay::PushBitmapImage(lua_State* L, Display& display, PlatformBitmap* bitmap)
{
	BitmapPaint* created = BitmapPaint::NewBitmapFromPlatformBitmap(display, bitmap);
	if (!created)
	{
		return 0;
	}
	std::unique_ptr<Paint> paint(created);
	float width, height;
	ImageSize(*created, width, height);
	return PushImageAt(L, display, RectObject::NewImage(display.GetAllocator(), width, height), nullptr, std::move(paint),
		0.f, 0.f, width, height);
}

Paint* LuaLibDisplay::ToImagePaint(lua_State* L, int index, Display* display)
{
	index = Lua::Normalize(L, index);
	if (!display || !lua_istable(L, index))
	{
		return nullptr;
	}
	Paint* paint = nullptr;
	lua_getfield(L, index, "filename");
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		const char* name = lua_tostring(L, -1);
		lua_getfield(L, index, "baseDir");
		int next = lua_gettop(L);
		const int kind = OptionalDirectory(L, next);
		lua_pop(L, 1);
		BitmapPaint* bitmap = BitmapPaint::NewBitmap(*display, name, kind, TextureFactory::kImageSuffixFlag);
		if (bitmap)
		{
			WarnWithoutPixels(L, *bitmap, name);
		}
		paint = bitmap;
	}
	lua_pop(L, 1);
	if (paint)
	{
		return paint;
	}
	lua_getfield(L, index, "sheet");
	SharedPtr<ImageSheet> sheet = ImageSheetLua::ToImageSheet(L, -1);
	lua_pop(L, 1);
	if (!sheet.IsValid())
	{
		return nullptr;
	}
	lua_getfield(L, index, "frame");
	int frame = FrameNumber(L, -1);
	lua_pop(L, 1);
	if (frame < 1)
	{
		OrvaneLuaWarning(L, "image paint given an invalid frameIndex (%d). Defaulting to 1", frame);
		frame = 1;
	}
	return ImageSheetPaint::NewImageSheetPaint(sheet, frame - 1);
}

} // namespace Vyr
