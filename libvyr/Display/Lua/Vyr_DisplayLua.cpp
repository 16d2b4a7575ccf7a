// The display's Lua side: config.lua's content settings, the constructors table kept for
// plug-ins, and the image-suffix table.
#include "Display/Scene/Vyr_Display.h"

#include "Display/Paint/Vyr_BitmapPaint.h"
#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Scene/Vyr_ColorProgram.h"
#include "Display/Paint/Vyr_CPUResourceObserver.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Scene/Vyr_DisplayShaderFactoryHost.h"
#include "Display/Scene/Vyr_GLRenderingStream.h"
#include "Platform/Vyr_PlatformSurface.h"
#include "Display/Scene/Vyr_Profiling.h"
#include "Display/Scene/Vyr_Scene.h"
#include "Display/Objects/Vyr_SpritePlayer.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Paint/Vyr_TextureFactory.h"

#include "Events/Vyr_Event.h"
#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/Vyr_MatrixFunctions.h"
#include "Platform/Vyr_MPlatform.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_ProgramHeader.h"
#include "Renderer/Vyr_RGBA.h"
#include "Renderer/Vyr_RenderTypes.h"
#include "Renderer/Vyr_Renderer.h"
#include "Lua/Vyr_MRuntime.h"
#include "Lua/Vyr_RuntimeGuard.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Renderer/Vyr_CommandBuffer.h"
#include "Core/Vyr_String.h"
#include "Lua/Vyr_RuntimeInterfaces.h"
#include "Core/Vyr_Time.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Vyr
{

namespace
{

// Null and unknown names give kNone, which ReadConfig later replaces with zoomStretch.
uint8_t ScaleModeForString(const char* text)
{
	static const struct
	{
		const char* name;
		uint8_t mode;
	} kModes[] = {
		{"zoomEven", GLRenderingStream::kZoomEven},
		{"zoomStretch", GLRenderingStream::kZoomStretch},
		{"letterbox", GLRenderingStream::kLetterbox},
		{"adaptive", GLRenderingStream::kAdaptive},
	};
	if (text)
	{
		for (const auto& entry : kModes)
		{
			if (std::strcmp(entry.name, text) == 0)
			{
				return entry.mode;
			}
		}
	}
	return GLRenderingStream::kNone;
}

// Gives -1 for the low name, 1 for the high one and 0, the middle, for null or any other text.
int8_t AlignmentForString(const char* text, const char* low, const char* high)
{
	if (text && std::strcmp(text, low) == 0)
	{
		return -1;
	}
	if (text && std::strcmp(text, high) == 0)
	{
		return 1;
	}
	return 0;
}

} // namespace

// Reads the content settings from the table at index and leaves the Lua stack as it found it.
// Precisions go to the header, compatibility to the defaults, and size, scale mode and alignment
// to the stream.
void Display::ReadConfig(lua_State* L, int index, ProgramHeader& header)
{
	// The pushes below would shift a relative index: with 5 values on the stack, -1 becomes 5.
	index = index < 0 ? lua_gettop(L) + index + 1 : index;
	// Unknown type or precision names are left at their defaults.
	lua_getfield(L, index, "shaderPrecision");
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		ProgramHeader::_Precision precision = ProgramHeader::PrecisionForString(lua_tostring(L, -1));
		if (precision != ProgramHeader::kUnknown)
		{
			header.SetPrecision(precision);
		}
	}
	else if (lua_istable(L, -1))
	{
		lua_pushnil(L);
		while (lua_next(L, -2) != 0)
		{
			// The key's type is tested before lua_tostring, which would turn a number key into a
			// string in place and confuse lua_next.
			if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING)
			{
				ProgramHeader::_Type type = ProgramHeader::TypeForString(lua_tostring(L, -2));
				ProgramHeader::_Precision precision = ProgramHeader::PrecisionForString(lua_tostring(L, -1));
				if (type != ProgramHeader::kUnknownType && precision != ProgramHeader::kUnknown)
				{
					header.SetPrecision(type, precision);
				}
			}
			// Drops the value but keeps the key, from which lua_next goes on.
			lua_pop(L, 1);
		}
	}
	lua_pop(L, 1);
	lua_getfield(L, index, "width");
	// lua_isnumber also takes numeric strings, so "320" counts as 320; a missing or other value
	// gives 0.
	int width = lua_isnumber(L, -1) ? int(lua_tointeger(L, -1)) : 0;
	lua_getfield(L, index, "height");
	int height = lua_isnumber(L, -1) ? int(lua_tointeger(L, -1)) : 0;
	lua_getfield(L, index, "graphicsCompatibility");
	// Only a non-zero number switches compatibility on; nothing here switches it off.
	if (lua_isnumber(L, -1) && lua_tointeger(L, -1) != 0)
	{
		fDefaults->SetV1Compatibility(true);
	}
	lua_getfield(L, index, "scale");
	uint8_t mode = lua_type(L, -1) == LUA_TSTRING ? ScaleModeForString(lua_tostring(L, -1)) : uint8_t(GLRenderingStream::kNone);
	lua_pop(L, 4);
	// The adaptive mode takes its size from the surface, whatever width and height the table
	// gives.
	if (mode == GLRenderingStream::kAdaptive)
	{
		width = fSurface->AdaptiveWidth();
		height = fSurface->AdaptiveHeight();
	}
	// Without a usable size the stream, the image suffixes and the alignment stay as they were;
	// precision and compatibility have already been applied.
	if (width <= 0 || height <= 0)
	{
		return;
	}
	fStream->SetContentSize(width, height);
	uint8_t effective = mode == GLRenderingStream::kNone ? uint8_t(GLRenderingStream::kZoomStretch) : mode;
	fStream->SetScaleMode(effective, float(fSurface->ScaledWidth()), float(fSurface->ScaledHeight()));

	fImageSuffixes.clear();
	lua_getfield(L, index, "imageSuffix");
	if (lua_istable(L, -1))
	{
		lua_pushnil(L);
		while (lua_next(L, -2) != 0)
		{
			// Only string keys with number values; lua_isstring would also take numbers.
			if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TNUMBER)
			{
				fImageSuffixes.emplace_back(float(lua_tonumber(L, -1)), lua_tostring(L, -2));
			}
			lua_pop(L, 1);
		}
		// lua_next visits keys in no fixed order, so the pairs are sorted by rising scale:
		// suffixes with the values 4 and 2 are stored as 2, 4.
		std::stable_sort(fImageSuffixes.begin(), fImageSuffixes.end(),
			[](const auto& a, const auto& b)
			{ return a.first < b.first; });
	}
	lua_pop(L, 1);

	lua_getfield(L, index, "xAlign");
	int8_t xAlign = lua_type(L, -1) == LUA_TSTRING ? AlignmentForString(lua_tostring(L, -1), "left", "right") : 0;
	lua_getfield(L, index, "yAlign");
	int8_t yAlign = lua_type(L, -1) == LUA_TSTRING ? AlignmentForString(lua_tostring(L, -1), "top", "bottom") : 0;
	lua_pop(L, 2);
	fStream->SetAlignment(xAlign, yAlign);
}

// Builds a table of the functions whose names begin with "new" and keeps it in the registry. The
// list must end with an entry whose name is null. Once a table is stored, further calls do nothing
// until ReleaseConstructors.
void Display::StoreConstructors(lua_State* L, const luaL_Reg* functions, void* context)
{
	if (!L || !functions || fConstructorsRef != LUA_NOREF)
	{
		return;
	}
	lua_newtable(L);
	for (const luaL_Reg* entry = functions; entry->name; ++entry)
	{
		if (entry->func && std::strncmp(entry->name, "new", 3) == 0)
		{
			// Each closure gets two upvalues, the context and a nil. A light userdata is a bare
			// pointer, so the context must outlive the closures that use it.
			lua_pushlightuserdata(L, context);
			lua_pushnil(L);
			lua_pushcclosure(L, entry->func, 2);
			lua_setfield(L, -2, entry->name);
		}
	}
	// luaL_ref pops the table and keeps it from being collected.
	fConstructorsRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

// On false nothing has been pushed, so the caller must pop only after true.
bool Display::PushConstructors(lua_State* L) const
{
	if (!L || fConstructorsRef == LUA_NOREF)
	{
		return false;
	}
	lua_rawgeti(L, LUA_REGISTRYINDEX, fConstructorsRef);
	return true;
}

// Pushes an array of {scale, suffix} pairs in the order ReadConfig sorted them, such as {{2,
// "@2x"}, {4, "@4x"}}. With no suffixes it pushes nothing and returns false.
bool Display::PushImageSuffixTable(lua_State* L) const
{
	if (fImageSuffixes.empty())
	{
		return false;
	}
	lua_createtable(L, int(fImageSuffixes.size()), 0);
	for (size_t i = 0; i < fImageSuffixes.size(); ++i)
	{
		lua_createtable(L, 2, 0);
		lua_pushnumber(L, fImageSuffixes[i].first);
		lua_rawseti(L, -2, 1);
		lua_pushstring(L, fImageSuffixes[i].second.c_str());
		lua_rawseti(L, -2, 2);
		// The pair is on top and the outer array below it; Lua arrays start at 1, hence i + 1.
		lua_rawseti(L, -2, int(i + 1));
	}
	return true;
}

// Frees the registry's hold on the table. With a null state the reference is only forgotten;
// either way StoreConstructors can then store a new table.
void Display::ReleaseConstructors(lua_State* L)
{
	if (L && fConstructorsRef != LUA_NOREF)
	{
		luaL_unref(L, LUA_REGISTRYINDEX, fConstructorsRef);
	}
	fConstructorsRef = LUA_NOREF;
}

} // namespace Vyr
