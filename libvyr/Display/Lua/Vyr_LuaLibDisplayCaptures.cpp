// The display library's captures: capture, captureBounds and captureScreen, which answer an
// image object over the captured texture; save, which writes an object's capture to a file;
// colorSample, which answers the drawn colour at a point.
#include "Display/Lua/Vyr_LuaLibDisplay.h"

#include "Display/Paint/Vyr_BitmapPaint.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Scene/Vyr_GLRenderingStream.h"
#include "Display/Objects/Vyr_RectObject.h"
#include "Display/Paint/Vyr_TextureResource.h"

#include "Core/Vyr_String.h"
#include "Events/Vyr_DeviceEvent.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_LuaReference.h"
#include "Platform/Vyr_MPlatform.h"
#include "Renderer/Vyr_RGBA.h"
#include "Lua/Vyr_MRuntime.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace Vyr
{

namespace
{

// The file's extension in lower case, without the dot; empty without one.
std::string LowerExtension(const char* filename)
{
	const char* dot = std::strrchr(filename, '.');
	const char* slash = std::strrchr(filename, '/');
	// A dot before the last slash belongs to a directory: "shots.v2/photo" has no extension.
	if (!dot || (slash && slash > dot))
	{
		return std::string();
	}
	// A name that ends in a dot gives an empty extension, the same as a name without one.
	std::string extension(dot + 1);
	for (char& c : extension)
	{
		// The cast to unsigned char is needed because std::tolower is undefined for negative
		// values, which plain char can hold for non-ASCII bytes.
		c = char(std::tolower(static_cast<unsigned char>(c)));
	}
	return extension;
}

// The crop flag of a capture options table: the last of "isFullResolution" and
// "captureOffscreenArea" that is a boolean decides, and true means no cropping.
bool ReadCropToScreen(lua_State* L, int options)
{
	bool crop = true;
	// The order of the keys is the precedence. With isFullResolution = true and
	// captureOffscreenArea = false, crop becomes false and then true again. A value that is not a
	// boolean is passed over.
	for (const char* key : {"isFullResolution", "captureOffscreenArea"})
	{
		lua_getfield(L, options, key);
		if (lua_isboolean(L, -1))
		{
			crop = !lua_toboolean(L, -1);
		}
		lua_pop(L, 1);
	}
	return crop;
}

// The image object over a capture's paint, inserted into the current stage and pushed; it
// takes the paint. Nothing is pushed (and the paint is freed) when it cannot be made.
RectObject* PushCaptureObject(lua_State* L, Display& display, BitmapPaint* paint)
{
	const SharedPtr<TextureResource>& texture = paint->GetTextureResource();
	const float width = texture.IsValid() ? float(texture->GetWidth()) : 0.0f;
	const float height = texture.IsValid() ? float(texture->GetHeight()) : 0.0f;
	RectObject* object = RectObject::NewImage(display.GetAllocator(), width, height);
	// On failure the object has already been deleted, but the paint is not yet attached to it and
	// has to be freed here.
	if (!LuaLibDisplay::AssignParentAndPush(L, display, object, nullptr))
	{
		delete paint;
		return nullptr;
	}
	if (display.GetDefaults().IsV1Compatibility())
	{
		// For a rectangle centred on its origin, half the size brings the top left corner to the
		// parent's origin: a 200 by 100 texture moves by (100, 50). The callers' later corrections
		// build on this shift.
		object->Translate(width * 0.5f, height * 0.5f);
	}
	object->SetFill(paint);
	return object;
}

// Answers 1 without a texture, unlike the 0 in PushCaptureObject, because the callers divide by
// it.
float TextureWidth(const BitmapPaint& paint)
{
	const SharedPtr<TextureResource>& texture = paint.GetTextureResource();
	return texture.IsValid() ? float(texture->GetWidth()) : 1.0f;
}

float TextureHeight(const BitmapPaint& paint)
{
	const SharedPtr<TextureResource>& texture = paint.GetTextureResource();
	return texture.IsValid() ? float(texture->GetHeight()) : 1.0f;
}

// False when the paint has no bitmap or the platform does not add it; each caller decides whether
// that matters.
bool AddToPhotoLibrary(Display& display, BitmapPaint& paint)
{
	PlatformBitmap* bitmap = paint.GetBitmap();
	return bitmap && display.GetRuntime().GetPlatform().AddBitmapToPhotoLibrary(bitmap);
}

// Checks the type itself, so a numeric string such as "10" is refused, as are NaN and the
// infinities. luaL_error does not return, so value is written only from a finite number.
void ReadBoundsEntry(lua_State* L, int table, const char* key, float& value)
{
	lua_getfield(L, table, key);
	if (lua_type(L, -1) != LUA_TNUMBER || !std::isfinite(lua_tonumber(L, -1)))
	{
		luaL_error(L, "ERROR: display.captureBounds() given a bounds table with an invalid or missing '%s' entry", key);
	}
	value = float(lua_tonumber(L, -1));
	lua_pop(L, 1);
}

} // namespace

// Captures the object into a paint, redraws the screen, and answers an image scaled to the area
// the object covers on the stage. This function owns the paint until PushCaptureObject takes it.
int LuaLibDisplay::Capture(lua_State* L)
{
	Display& display = GetDisplay(L);
	if (lua_isnoneornil(L, 1))
	{
		OrvaneLuaWarning(L, "display.capture() first parameter was nil. Expected a display object");
		return 0;
	}
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObject(L, 1);
	if (!object)
	{
		return 0;
	}
	bool save = false;
	bool crop = true;
	// A boolean second argument is the short form of saveToPhotoLibrary and leaves cropping on.
	// Anything but a boolean or a table is ignored.
	if (lua_isboolean(L, 2))
	{
		save = lua_toboolean(L, 2) != 0;
	}
	else if (lua_istable(L, 2))
	{
		lua_getfield(L, 2, "saveToPhotoLibrary");
		save = lua_toboolean(L, -1) != 0;
		lua_pop(L, 1);
		crop = ReadCropToScreen(L, 2);
	}
	BitmapPaint* paint = display.CaptureObject(*object, save, false, crop);
	// Comes before the check of paint, so a failed capture is followed by a redraw too.
	display.Invalidate();
	display.Render();
	if (!paint)
	{
		OrvaneLuaError(L, "display.capture() unable to capture screen. The platform or device might not be supported");
		return 0;
	}
	if (save)
	{
		// The result is ignored: the script gets its image even when the photo library does not
		// take the bitmap.
		AddToPhotoLibrary(display, *paint);
	}
	Rect area = object->StageBounds();
	// A cropped capture covers only the part on screen, so the area that sets the scale has to be
	// cut the same way.
	if (crop)
	{
		area.Intersect(display.GetScreenContentBounds());
	}
	// The size is read now because PushCaptureObject takes the paint and may free it.
	const float width = TextureWidth(*paint);
	const float height = TextureHeight(*paint);
	RectObject* result = PushCaptureObject(L, display, paint);
	if (!result)
	{
		return 0;
	}
	// Turns the texture's size into content units: an area 100 wide over a texture 200 wide gives
	// 0.5.
	const float sx = area.Width() / width;
	const float sy = area.Height() / height;
	result->Scale(sx, sy, true);
	if (display.GetDefaults().IsV1Compatibility())
	{
		// Makes up for scaling about the centre. With the 200 wide texture at 0.5,
		// PushCaptureObject put the centre at 100; adding (100 - 200) / 2 = -50 brings it to 50,
		// so the left edge is at 0 again.
		result->Translate((sx * width - width) * 0.5f, (sy * height - height) * 0.5f);
	}
	return 1;
}

int LuaLibDisplay::CaptureBounds(lua_State* L)
{
	Display& display = GetDisplay(L);
	// Only a missing argument ends here; an explicit nil goes on to the next check, whose message
	// names the type.
	if (lua_isnone(L, 1))
	{
		return luaL_error(L, "display.captureBounds() expects a bounds table");
	}
	if (!lua_istable(L, 1))
	{
		return luaL_error(L,
			"ERROR: display.captureBounds() given an invalid argument. Was expecting a bounds table but got a %s",
			luaL_typename(L, 1));
	}
	Rect bounds;
	ReadBoundsEntry(L, 1, "xMin", bounds.xMin);
	ReadBoundsEntry(L, 1, "yMin", bounds.yMin);
	ReadBoundsEntry(L, 1, "xMax", bounds.xMax);
	ReadBoundsEntry(L, 1, "yMax", bounds.yMax);
	// Corners may come in either order: xMin = 50 with xMax = 10 is read as 10 to 50. The swap has
	// to precede the intersection, which works on ordered edges.
	if (bounds.xMin > bounds.xMax)
	{
		std::swap(bounds.xMin, bounds.xMax);
	}
	if (bounds.yMin > bounds.yMax)
	{
		std::swap(bounds.yMin, bounds.yMax);
	}
	const bool save = lua_isboolean(L, 2) && lua_toboolean(L, 2);
	// Bounds wholly off the screen become empty, nothing is captured, and the call ends in the
	// same error as a failed capture.
	bounds.Intersect(display.GetScreenContentBounds());
	BitmapPaint* paint = bounds.IsEmpty() ? nullptr : display.CaptureBounds(bounds, save, false);
	if (!paint)
	{
		OrvaneLuaError(L,
			"display.CaptureBounds() unable to capture screen bounds. The platform or device might not be supported");
		return 0;
	}
	if (save)
	{
		AddToPhotoLibrary(display, *paint);
	}
	const float width = TextureWidth(*paint);
	const float height = TextureHeight(*paint);
	RectObject* result = PushCaptureObject(L, display, paint);
	if (!result)
	{
		return 0;
	}
	// The size is cut to whole content units first: bounds 100.7 wide over a texture 200 wide give
	// 100 / 200 = 0.5.
	const float sx = std::trunc(bounds.Width()) / width;
	const float sy = std::trunc(bounds.Height()) / height;
	result->Scale(sx, sy, true);
	result->Translate((sx * width - width) * 0.5f, (sy * height - height) * 0.5f);
	return 1;
}

int LuaLibDisplay::CaptureScreen(lua_State* L)
{
	Display& display = GetDisplay(L);
	const bool save = lua_isboolean(L, 1) && lua_toboolean(L, 1);
	BitmapPaint* paint = display.CaptureScreen(save, false);
	if (!paint)
	{
		OrvaneLuaError(L, "display.captureScreen() unable to capture screen. The platform or device might not be supported");
		return 0;
	}
	// A bitmap that could not be added brings a warning only, and the image is still made and
	// answered.
	if (save && !AddToPhotoLibrary(display, *paint))
	{
		OrvaneLuaWarning(L, "display.captureScreen() unable to capture screen");
	}
	const float width = TextureWidth(*paint);
	const float height = TextureHeight(*paint);
	RectObject* result = PushCaptureObject(L, display, paint);
	if (!result)
	{
		return 0;
	}
	// Screen pixels times the content scale are content units: 640 pixels at 0.5 are 320 units,
	// and over a texture 640 wide sx is 0.5.
	const float sx = float(display.ScreenPixelWidth()) * display.ContentScaleX() / width;
	const float sy = float(display.ScreenPixelHeight()) * display.ContentScaleY() / height;
	result->Scale(sx, sy, true);
	if (display.GetDefaults().IsV1Compatibility())
	{
		// The origin is cut to a whole number before it is scaled: 20.6 at a content scale of 0.5
		// moves the image 10 units to the left.
		const float ox = std::trunc(display.ScreenOriginX());
		const float oy = std::trunc(display.ScreenOriginY());
		result->Translate((sx * width - width) * 0.5f - ox * display.ContentScaleX(),
			(sy * height - height) * 0.5f - oy * display.ContentScaleY());
	}
	return 1;
}

// Takes either an options table or a filename with an optional directory. Scripts get no return
// value on success or failure; problems show only as warnings and errors.
int LuaLibDisplay::Save(lua_State* L)
{
	Display& display = GetDisplay(L);
	if (lua_isnoneornil(L, 1))
	{
		OrvaneLuaWarning(L, "display.save() first parameter was nil. Expected a display object");
		return 0;
	}
	DisplayObject* object = LuaDisplayObjectProxyVTable::ToDisplayObject(L, 1);
	if (!object)
	{
		return 0;
	}
	const char* filename = nullptr;
	int baseDirectory = MPlatform::kDocumentsDirectory;
	bool crop = true;
	bool hasBackground = false;
	uint32_t background = 0;
	float quality = 1.0f;
	if (lua_istable(L, 2))
	{
		lua_getfield(L, 2, "filename");
		filename = lua_tostring(L, -1);
		lua_pop(L, 1);
		if (!filename)
		{
			return luaL_error(L, "ERROR: display.save() requires a 'filename' string in its options table");
		}
		lua_getfield(L, 2, "baseDir");
		baseDirectory = Lua::ToDirectory(L, -1, MPlatform::kDocumentsDirectory);
		lua_pop(L, 1);
		crop = ReadCropToScreen(L, 2);
		lua_getfield(L, 2, "backgroundColor");
		if (lua_istable(L, -1))
		{
			hasBackground = true;
			// Opaque black is set first because ReadColorTable leaves the colour alone for an
			// empty array.
			background = 0xFF000000;
			ReadColorTable(L, -1, background, false);
		}
		lua_pop(L, 1);
		lua_getfield(L, 2, "jpegQuality");
		// Only a real number counts; a numeric string leaves the quality at 1.
		if (lua_type(L, -1) == LUA_TNUMBER)
		{
			lua_Number value = lua_tonumber(L, -1);
			// NaN compares false both ways and keeps the best quality.
			quality = value < 0 ? 0.0f : (value < 1 ? float(value) : 1.0f);
		}
		lua_pop(L, 1);
	}
	else
	{
		filename = luaL_checkstring(L, 2);
		baseDirectory = Lua::ToDirectory(L, 3, MPlatform::kDocumentsDirectory);
	}
	// A directory that cannot be written to is replaced by the documents directory without a
	// message.
	if (!MPlatform::IsWritableDirectory(baseDirectory))
	{
		baseDirectory = MPlatform::kDocumentsDirectory;
	}
	// The platform writes a JPEG unless the name ends in "png"; only a ".png" keeps alpha.
	const bool keepsAlpha = LowerExtension(filename) == "png";
	MPlatform& platform = display.GetRuntime().GetPlatform();
	String path(display.GetAllocator());
	platform.PathForFile(filename, baseDirectory, 0, path);
	// An empty path is the sign of a refused name, and it is caught before anything is captured.
	if (path.IsEmpty())
	{
		OrvaneLuaError(L, "display.save() cannot save '%s': the name leaves its directory", filename);
		return 0;
	}
	// The paint goes into no scene object here, so the unique_ptr frees it on each way out. A null
	// background pointer tells the capture that no colour was given.
	std::unique_ptr<BitmapPaint> paint(
		display.CaptureForSave(*object, crop, keepsAlpha, hasBackground ? &background : nullptr));
	// Only marks the display for redrawing; unlike Capture, no Render follows.
	display.Invalidate();
	if (!paint || !paint->GetBitmap())
	{
		OrvaneLuaError(L, "display.save() unable to capture screen. The platform or device might not be supported");
		return 0;
	}
	if (!platform.SaveBitmap(paint->GetBitmap(), path.GetString(), quality))
	{
		OrvaneLuaError(L, "display.save() could not write '%s'", filename);
	}
	return 0;
}

// Samples and dispatches the event within the call, so no request stays pending after it returns.
int LuaLibDisplay::ColorSample(lua_State* L)
{
	Display& display = GetDisplay(L);
	const float x = float(luaL_checknumber(L, 1));
	const float y = float(luaL_checknumber(L, 2));
	if (!Lua::IsListener(L, 3, "colorSample"))
	{
		return luaL_argerror(L, 3, "listener expected");
	}
	// The reference to the listener is a local and lasts only until this function returns.
	LuaResource listener(display.GetRuntime().GetLuaContext()->GetWeakStateHandle(), 3);
	// Preset so that the event carries defined values even if the sampling writes nothing.
	RGBA color = {0, 0, 0, 0};
	display.ColorSample(x, y, color);
	// The scene is drawn again before the listener runs.
	display.Invalidate();
	display.Render();
	ColorSampleEvent event(x, y, ColorSampleEvent::Color{color.r, color.g, color.b, color.a});
	listener.DispatchEvent(event);
	return 0;
}

} // namespace Vyr
