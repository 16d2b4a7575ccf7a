// The plug-in interface's native views: the platform makes the object, which joins the
// display list as the native library's views do and is initialized only once it has a proxy.
#include "orvane/OrvaneNativeObject.h"

#include "Core/Vyr_Rect.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Display/Objects/Vyr_PlatformDisplayObject.h"
#include "Lua/Vyr_LuaContext.h"
#include "Platform/Vyr_MPlatform.h"
#include "Runtime/Vyr_Runtime.h"

#include <cstddef>
#include <cstring>

extern "C"
{
	int OrvanePushNativeObject(lua_State* L, const OrvaneNativeView* view, float x, float y, float width,
		float height)
	{
		// A record without the input callbacks ends after finalize.
		const size_t withoutInput = offsetof(OrvaneNativeView, pointer);
		if (!(width > 0.0f) || !(height > 0.0f) || L == nullptr || view == nullptr ||
			(view->size != sizeof(OrvaneNativeView) && view->size != withoutInput))
		{
			return 0;
		}
		OrvaneNativeView record;
		memset(&record, 0, sizeof(record));
		memcpy(&record, view, size_t(view->size));
		Vyr::LuaContext* context = Vyr::LuaContext::GetContext(L);
		Vyr::Runtime* runtime = Vyr::Runtime::FromLua(L);
		if (context == nullptr || runtime == nullptr || !runtime->HasDisplay())
		{
			return 0;
		}
		Vyr::Display& display = runtime->GetDisplay();
		Vyr::PlatformDisplayObject* object =
			runtime->GetPlatform().CreateNativeObject(Vyr::Rect(x, y, x + width, y + height), record);
		if (object == nullptr)
		{
			return 0;
		}
		object->Preinitialize(display);
		object->SetLuaStateHandle(context->GetWeakStateHandle());
		const int pushed = Vyr::LuaLibDisplay::AssignParentAndPush(L, display, object, nullptr);
		if (pushed > 0)
		{
			object->Initialize();
		}
		return pushed;
	}
}
