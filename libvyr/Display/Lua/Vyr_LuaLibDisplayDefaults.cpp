// The display library's defaults (getDefault, setDefault) and its read-only properties
// (display.contentWidth, display.safeScreenOriginX …), read through the library's extension.
#include "Display/Lua/Vyr_LuaLibDisplay.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_EmitterObject.h"
#include "Display/Scene/Vyr_GLRenderingStream.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Paint/Vyr_TextureFactory.h"

#include "Core/Vyr_Log.h"
#include "Core/Vyr_PerfectHash.h"
#include "Platform/Vyr_MPlatform.h"
#include "Renderer/Vyr_RenderTypes.h"
#include "Renderer/Vyr_TimeTransform.h"
#include "Renderer/Vyr_VideoTexture.h"
#include "Lua/Vyr_MRuntime.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cmath>
#include <cstring>
#include <string>

namespace Vyr
{

namespace
{

// A default of one kind, with its getter and setter: getDefault and setDefault find the
// key in the table of its kind and convert the value the same way for every key in it.
template <typename T>
struct Default
{
	using Getter = T (DisplayDefaults::*)() const;
	using Setter = void (DisplayDefaults::*)(T);
	// Compared exactly, case included. A key must appear in one table only, because the first
	// table that has it decides how the value is converted.
	const char* key;
	Getter get;
	Setter set;
};

// Set by Lua's truth rules: 0 and the empty string count as true, while nil or a missing value
// sets false. A new boolean default needs only a row here.
const Default<bool> kBooleanDefaults[] = {
	{"isNativeTextFieldFontSizeScaled", &DisplayDefaults::IsNativeTextFieldFontSizeScaled,
		&DisplayDefaults::SetNativeTextFieldFontSizeScaled},
	{"isNativeTextBoxFontSizeScaled", &DisplayDefaults::IsNativeTextBoxFontSizeScaled,
		&DisplayDefaults::SetNativeTextBoxFontSizeScaled},
	{"isShaderCompilerVerbose", &DisplayDefaults::IsShaderCompilerVerbose, &DisplayDefaults::SetShaderCompilerVerbose},
	{"isAnchorClamped", &DisplayDefaults::IsAnchorClamped, &DisplayDefaults::SetAnchorClamped},
	{"isImageSheetSampledInsideFrame", &DisplayDefaults::IsImageSheetSampledInsideFrame,
		&DisplayDefaults::SetImageSheetSampledInsideFrame},
	{"isImageSheetFrameTrimCorrected", &DisplayDefaults::IsImageSheetFrameTrimCorrected,
		&DisplayDefaults::SetImageSheetFrameTrimCorrected},
	{"isExternalTextureRetina", &DisplayDefaults::IsExternalTextureRetina, &DisplayDefaults::SetExternalTextureRetina},
	{"skipsCulling", &DisplayDefaults::SkipsCulling, &DisplayDefaults::SetSkipsCulling},
	{"skipsHitTesting", &DisplayDefaults::SkipsHitTesting, &DisplayDefaults::SetSkipsHitTesting},
	{"enableDepth", &DisplayDefaults::IsDepthEnabled, &DisplayDefaults::SetEnableDepth},
	{"enableStencil", &DisplayDefaults::IsStencilEnabled, &DisplayDefaults::SetEnableStencil},
	{"addDepthComponent", &DisplayDefaults::ShouldAddDepthComponent, &DisplayDefaults::SetAddDepthComponent},
	{"addStencilComponent", &DisplayDefaults::ShouldAddStencilComponent, &DisplayDefaults::SetAddStencilComponent},
};

// Setting raises an error unless the value is a number or a numeric string. No range is checked
// here; the number goes to the setter as a float.
const Default<float> kNumberDefaults[] = {
	{"anchorX", &DisplayDefaults::GetAnchorX, &DisplayDefaults::SetAnchorX},
	{"anchorY", &DisplayDefaults::GetAnchorY, &DisplayDefaults::SetAnchorY},
	{"depthClearValue", &DisplayDefaults::GetDepthClearValue, &DisplayDefaults::SetDepthClearValue},
	{"depthComponentClearValue", &DisplayDefaults::GetDepthComponentClearValue,
		&DisplayDefaults::SetDepthComponentClearValue},
};

// Setting converts to an unsigned value, so -1 reaches the setter as 0xFFFFFFFF.
const Default<uint32_t> kIntegerDefaults[] = {
	{"stencilClearValue", &DisplayDefaults::GetStencilClearValue, &DisplayDefaults::SetStencilClearValue},
	{"stencilComponentClearValue", &DisplayDefaults::GetStencilComponentClearValue,
		&DisplayDefaults::SetStencilComponentClearValue},
};

// Four components on reading; colour arguments on setting.
const Default<uint32_t> kColorDefaults[] = {
	{"fillColor", &DisplayDefaults::GetFillColor, &DisplayDefaults::SetFillColor},
	{"strokeColor", &DisplayDefaults::GetStrokeColor, &DisplayDefaults::SetStrokeColor},
	{"lineColor", &DisplayDefaults::GetLineColor, &DisplayDefaults::SetLineColor},
	{"background", &DisplayDefaults::GetBackgroundColor, &DisplayDefaults::SetBackgroundColor},
};

const Default<uint8_t> kFilterDefaults[] = {
	{"magTextureFilter", &DisplayDefaults::GetMagTextureFilter, &DisplayDefaults::SetMagTextureFilter},
	{"minTextureFilter", &DisplayDefaults::GetMinTextureFilter, &DisplayDefaults::SetMinTextureFilter},
};

const Default<uint8_t> kWrapDefaults[] = {
	{"textureWrapX", &DisplayDefaults::GetTextureWrapX, &DisplayDefaults::SetTextureWrapX},
	{"textureWrapY", &DisplayDefaults::GetTextureWrapY, &DisplayDefaults::SetTextureWrapY},
};

// The length N comes from the array's type, so it cannot disagree with the table. The result
// points into a static table and stays valid; null sends the callers on to their next kind.
template <typename T, size_t N>
const Default<T>* Find(const Default<T> (&table)[N], const char* key)
{
	for (const Default<T>& entry : table)
	{
		if (std::strcmp(entry.key, key) == 0)
		{
			return &entry;
		}
	}
	return nullptr;
}

bool Is(const char* key, const char* name)
{
	return std::strcmp(key, name) == 0;
}

// Pushes four numbers, lowest byte first, which is the r, g, b, a order that ToColorArg packs:
// 0xFF0000FF gives 1, 0, 0, 1. Fractions do not come back exactly: 0.5 is stored as 127 and read
// as about 0.498.
void PushColor(lua_State* L, uint32_t color, bool isBytes)
{
	for (int shift = 0; shift < 32; shift += 8)
	{
		lua_Number byte = lua_Number((color >> shift) & 0xFF);
		lua_pushnumber(L, isBytes ? byte : byte / 255.0);
	}
}

// Unknown names, and the null that lua_tostring gives for nil, mean clamping to the edge and raise
// no error.
uint8_t WrapForString(const char* name)
{
	if (name && std::strcmp(name, "repeat") == 0)
	{
		return RenderTypes::kRepeatWrap;
	}
	if (name && std::strcmp(name, "mirroredRepeat") == 0)
	{
		return RenderTypes::kMirroredRepeatWrap;
	}
	return RenderTypes::kClampToEdgeWrap;
}

// Everything except "nearest", null included, selects linear filtering.
uint8_t FilterForString(const char* name)
{
	return name && std::strcmp(name, "nearest") == 0 ? RenderTypes::kNearestTextureFilter
													 : RenderTypes::kLinearTextureFilter;
}

// The order of the names is the order of the switch in PushProperty.
const char* const kPropertyNames[] = {
	"stageWidth",
	"contentWidth",
	"stageHeight",
	"contentHeight",
	"viewableContentWidth",
	"viewableContentHeight",
	"statusBarHeight",
	"fps",
	"currentStage",
	"screenOriginX",
	"screenOriginY",
	"contentScaleX",
	"contentScaleY",
	"contentCenterX",
	"contentCenterY",
	"imageSuffix",
	"pixelWidth",
	"pixelHeight",
	"actualContentWidth",
	"actualContentHeight",
	"topStatusBarContentHeight",
	"bottomStatusBarContentHeight",
	"safeScreenOriginX",
	"safeScreenOriginY",
	"safeActualContentWidth",
	"safeActualContentHeight",
};
constexpr uint32_t kPropertyCount = sizeof(kPropertyNames) / sizeof(kPropertyNames[0]);

// The library's extension runs under the library's own __index function: the script that
// read the property is one level further up.
void WarnAtReader(lua_State* L, const char* text)
{
	luaL_where(L, 2);
	// Copied before the pop, since Lua may free the string once it is off the stack.
	std::string where = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
	lua_pop(L, 1);
	// luaL_where ends its text with a colon and a space, as in "main.lua:12: "; the space is
	// dropped, and the message follows the colon directly. Without position information the text
	// is empty and stays so.
	if (!where.empty() && where.back() == ' ')
	{
		where.pop_back();
	}
	Vyr_Log("WARNING: %s%s", where.c_str(), text);
}

// Built on the first call and shared by later ones. Lookup answers a name's index in
// kPropertyNames, the number ValueForKey switches on, or a negative value for an unknown name.
const PerfectHash& PropertyHash()
{
	static const PerfectHash sHash(nullptr, kPropertyNames, kPropertyCount, 0, 1);
	return sHash;
}

} // namespace

// Tries the tables and the single keys in turn; no key occurs twice, so the order does not change
// the answer. A nil key gives no value, while an unknown one raises an error.
int LuaLibDisplay::GetDefault(lua_State* L)
{
	Display& display = GetDisplay(L);
	DisplayDefaults& defaults = display.GetDefaults();
	if (lua_isnoneornil(L, 1))
	{
		return 0;
	}
	const char* key = luaL_checkstring(L, 1);
	// V1 compatibility also decides the colour range: components are bytes from 0 to 255 in that
	// mode and fractions from 0 to 1 otherwise.
	const bool isBytes = defaults.IsV1Compatibility();
	if (const auto* number = Find(kNumberDefaults, key))
	{
		lua_pushnumber(L, (defaults.*number->get)());
		return 1;
	}
	if (const auto* color = Find(kColorDefaults, key))
	{
		PushColor(L, (defaults.*color->get)(), isBytes);
		// A colour answers four results, where the other kinds answer one.
		return 4;
	}
	if (const auto* filter = Find(kFilterDefaults, key))
	{
		lua_pushstring(L, (defaults.*filter->get)() == RenderTypes::kNearestTextureFilter ? "nearest" : "linear");
		return 1;
	}
	if (const auto* wrap = Find(kWrapDefaults, key))
	{
		lua_pushstring(L, RenderTypes::StringForTextureWrap(RenderTypes::_TextureWrap((defaults.*wrap->get)())));
		return 1;
	}
	if (Is(key, "emitterScaling"))
	{
		lua_pushstring(L, "legacy");
		return 1;
	}
	// This key and isByteColorRange both report the V1 flag. They are read-only: setDefault has no
	// branch for them and raises its invalid key error.
	if (Is(key, "graphicsCompatibility"))
	{
		lua_pushinteger(L, isBytes ? 1 : 2);
		return 1;
	}
	if (Is(key, "isByteColorRange"))
	{
		lua_pushboolean(L, isBytes);
		return 1;
	}
	if (const auto* flag = Find(kBooleanDefaults, key))
	{
		lua_pushboolean(L, (defaults.*flag->get)());
		return 1;
	}
	if (Is(key, "timeTransform"))
	{
		defaults.GetTimeTransform()->Push(L);
		return 1;
	}
	if (const auto* integer = Find(kIntegerDefaults, key))
	{
		lua_pushinteger(L, lua_Integer((defaults.*integer->get)()));
		return 1;
	}
	return luaL_error(L, "ERROR: display.getDefault() given invalid key (%s)", key);
}

// Finds the key as getDefault does and converts argument 2 by its kind. Numbers and integers raise
// an error for an unfit value, while filters, wraps and flags fall back to a fixed choice. Nothing
// is returned to the script.
int LuaLibDisplay::SetDefault(lua_State* L)
{
	Display& display = GetDisplay(L);
	DisplayDefaults& defaults = display.GetDefaults();
	if (lua_isnoneornil(L, 1))
	{
		return 0;
	}
	const char* key = luaL_checkstring(L, 1);
	const bool isBytes = defaults.IsV1Compatibility();
	if (const auto* number = Find(kNumberDefaults, key))
	{
		(defaults.*number->set)(float(luaL_checknumber(L, 2)));
	}
	else if (const auto* color = Find(kColorDefaults, key))
	{
		(defaults.*color->set)(ToColorArg(L, 2, isBytes));
		// The background is the one default here that marks the display for redrawing.
		if (Is(key, "background"))
		{
			display.Invalidate();
		}
	}
	else if (const auto* filter = Find(kFilterDefaults, key))
	{
		(defaults.*filter->set)(FilterForString(lua_tostring(L, 2)));
	}
	else if (const auto* wrap = Find(kWrapDefaults, key))
	{
		(defaults.*wrap->set)(WrapForString(lua_tostring(L, 2)));
	}
	else if (Is(key, "emitterMapping"))
	{
		defaults.SetEmitterScaling(uint8_t(EmitterObject::ScalingForString(lua_tostring(L, 2), 0)));
	}
	else if (Is(key, "preloadTextures"))
	{
		// This key and cameraSource can only be set; getDefault raises its invalid key error for
		// them.
		defaults.SetPreloadTextures(lua_toboolean(L, 2) != 0);
	}
	else if (Is(key, "cameraSource"))
	{
		const char* source = lua_tostring(L, 2);
		// Only "front" picks the front camera; other names, and nil, select kCamera.
		display.GetTextureFactory().SetVideoSource(source && std::strcmp(source, "front") == 0 ? kFrontCamera : kCamera);
	}
	else if (const auto* flag = Find(kBooleanDefaults, key))
	{
		(defaults.*flag->set)(lua_toboolean(L, 2) != 0);
	}
	else if (Is(key, "timeTransform"))
	{
		// Takes a name or a table. A string other than "default" and "none", or a value of another
		// type, leaves the current transform as it is and gives no message.
		if (lua_type(L, 2) == LUA_TSTRING)
		{
			const char* name = lua_tostring(L, 2);
			if (std::strcmp(name, "default") == 0)
			{
				// Null stands for the default transform, which differs from "none": that one sets
				// a transform whose function is kNone.
				defaults.SetTimeTransform(nullptr);
			}
			else if (std::strcmp(name, "none") == 0)
			{
				TimeTransform none;
				none.fFunc = TimeTransform::kNone;
				none.fArg1 = none.fArg2 = none.fArg3 = 0.0f;
				defaults.SetTimeTransform(&none);
			}
		}
		else if (lua_istable(L, 2))
		{
			const char* label = "display.setDefault()";
			// When FindFunc answers null, the current transform stays.
			if (const char* func = TimeTransform::FindFunc(L, 2, label))
			{
				TimeTransform transform;
				transform.Initialize(L, 2, label, func);
				defaults.SetTimeTransform(&transform);
			}
		}
	}
	else if (const auto* integer = Find(kIntegerDefaults, key))
	{
		(defaults.*integer->set)(uint32_t(luaL_checkinteger(L, 2)));
	}
	else
	{
		return luaL_error(L, "ERROR: display.setDefault() given invalid key (%s)", key);
	}
	return 0;
}

// Turns the property name into its index, then computes the value afresh from the display and the
// platform on each read, so scripts see a changed size or scale at once.
int LuaLibDisplay::ValueForKey(lua_State* L)
{
	// Called as the library's extension with (library, key).
	const char* key = lua_tostring(L, 2);
	// For a table or a boolean key is null, and the type test keeps it from Lookup. A number has
	// already been turned into text on the stack by lua_tostring and is looked up as such.
	int index = lua_type(L, 2) == LUA_TSTRING ? PropertyHash().Lookup(key) : -1;
	if (index < 0)
	{
		// An unknown name gives no value and no error.
		return 0;
	}
	Display& display = GetDisplay(L);
	MPlatform& platform = display.GetRuntime().GetPlatform();
	const float scaleX = display.ContentScaleX();
	const float scaleY = display.ContentScaleY();
	// The stream keeps the margin; scripts see the screen's edge in content units (0, not -0).
	const float originX = display.ScreenOriginX() == 0 ? 0.0f : -display.ScreenOriginX();
	const float originY = display.ScreenOriginY() == 0 ? 0.0f : -display.ScreenOriginY();
	float top = 0, left = 0, bottom = 0, right = 0;
	// Index 22 is safeScreenOriginX, the first of the four safe-area properties, so the other
	// properties do without the platform call. A name inserted before it shifts this limit along
	// with the case numbers.
	if (index >= 22)
	{
		platform.GetSafeAreaInsetsPixels(top, left, bottom, right);
	}
	switch (index)
	{
	// The deprecated name only adds a warning and then falls through to contentWidth, so both give
	// the same value.
	case 0:
		WarnAtReader(L, "display.stageWidth has been deprecated. Use display.contentWidth instead");
		[[fallthrough]];
	case 1:
		lua_pushinteger(L, display.ContentWidth());
		break;
	case 2:
		WarnAtReader(L, "display.stageHeight has been deprecated. Use display.contentHeight instead");
		[[fallthrough]];
	case 3:
		lua_pushinteger(L, display.ContentHeight());
		break;
	case 4:
		// The cast drops a fraction: 320.5 is answered as 320.
		lua_pushinteger(L, lua_Integer(display.ViewableContentWidth()));
		break;
	case 5:
		lua_pushinteger(L, lua_Integer(display.ViewableContentHeight()));
		break;
	case 6:
		lua_pushinteger(L, platform.GetStatusBarHeight());
		break;
	case 7:
		lua_pushinteger(L, display.GetRuntime().GetFPS());
		break;
	case 8:
		LuaDisplayObjectProxyVTable::PushObject(L, display.GetStage());
		break;
	case 9:
		lua_pushnumber(L, originX);
		break;
	case 10:
		lua_pushnumber(L, originY);
		break;
	case 11:
		lua_pushnumber(L, scaleX);
		break;
	case 12:
		lua_pushnumber(L, scaleY);
		break;
	case 13:
		// Halved as a floating-point number, so an odd width keeps its half: 321 gives 160.5.
		lua_pushnumber(L, lua_Number(display.ContentWidth()) * 0.5);
		break;
	case 14:
		lua_pushnumber(L, lua_Number(display.ContentHeight()) * 0.5);
		break;
	case 15:
	{
		std::string suffix;
		display.GetImageSuffix(suffix);
		// Without a suffix the property has no value, which differs from an empty string.
		if (suffix.empty())
		{
			return 0;
		}
		lua_pushstring(L, suffix.c_str());
		break;
	}
	case 16:
		lua_pushinteger(L, display.ScaledWidth());
		break;
	case 17:
		lua_pushinteger(L, display.ScaledHeight());
		break;
	case 18:
		lua_pushnumber(L, display.ActualContentWidth());
		break;
	case 19:
		lua_pushnumber(L, display.ActualContentHeight());
		break;
	case 20:
		// The platform answers pixels, and the content scale turns them into content units: 40
		// pixels at 0.5 are 20.
		lua_pushnumber(L, lua_Number(platform.GetTopStatusBarHeightPixels()) * scaleY);
		break;
	case 21:
		lua_pushnumber(L, lua_Number(platform.GetBottomStatusBarHeightPixels()) * scaleY);
		break;
	case 22:
		// The inset is in pixels and is scaled before the origin is added. With an inset of 40, a
		// scale of 0.5 and a margin of 20, so an origin of -20, the safe area starts at 20 - 20 =
		// 0.
		lua_pushnumber(L, left * scaleX + originX);
		break;
	case 23:
		lua_pushnumber(L, top * scaleY + originY);
		break;
	case 24:
		// Takes off both side insets in content units: a width of 360 with 40 pixels on each side
		// at 0.5 leaves 360 - 40 = 320. Added to safeScreenOriginX, this gives the right edge of
		// the safe area.
		lua_pushnumber(L, display.ActualContentWidth() - (left + right) * scaleX);
		break;
	case 25:
		lua_pushnumber(L, display.ActualContentHeight() - (top + bottom) * scaleY);
		break;
	default:
		return 0;
	}
	return 1;
}

} // namespace Vyr
