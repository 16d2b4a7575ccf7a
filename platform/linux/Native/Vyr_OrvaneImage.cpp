// The plug-in interface's images: a Cairo image surface of the plug-in shown as an image object.
#include "linux/Native/Vyr_CairoImageBitmap.h"
#include "orvane/OrvaneImage.h"

#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Lua/Vyr_LuaContext.h"
#include "Runtime/Vyr_Runtime.h"

extern "C"
{
	int OrvaneLuaPushImage(lua_State* L, void* image)
	{
		if (L == nullptr || image == nullptr)
		{
			return 0;
		}
		Vyr::Runtime* runtime = Vyr::Runtime::FromLua(L);
		if (runtime == nullptr || !runtime->HasDisplay())
		{
			return 0;
		}
		Vyr::Display& display = runtime->GetDisplay();
		Vyr::BufferBitmap* bitmap =
			Vyr::NewBitmapFromCairoSurface(display.GetAllocator(), static_cast<cairo_surface_t*>(image));
		return bitmap ? Vyr::LuaLibDisplay::PushBitmapImage(L, display, bitmap) : 0;
	}
}
