#include "linux/Native/Vyr_LinuxNativeObject.h"

#include "Display/Lua/Vyr_NativeObjectLua.h"
#include "linux/Native/Vyr_LinuxNativeViews.h"

namespace Vyr
{

// The plug-in views' side of the focus and the pointer.
void LinuxNativeViews::Forget(LinuxNativeObject& view)
{
	// A view going away is not told it lost the focus.
	if (fPluginFocus == &view)
	{
		fPluginFocus = nullptr;
	}
	if (fPointerCapture == &view)
	{
		fPointerCapture = nullptr;
	}
}

void LinuxNativeViews::SetPluginFocus(LinuxNativeObject* view)
{
	if (view == fPluginFocus)
	{
		return;
	}
	if (view)
	{
		SetFocus(nullptr);
		fWebFocus = nullptr;
	}
	LinuxNativeObject* previous = fPluginFocus;
	fPluginFocus = view;
	if (previous)
	{
		previous->Focused(false);
	}
	if (view && fPluginFocus == view)
	{
		view->Focused(true);
	}
}

LinuxNativeObject::LinuxNativeObject(Vyr_Allocator* allocator, LinuxNativeViews& views, const Rect& bounds,
	const OrvaneNativeView& view) :
	LinuxDisplayObject(allocator, views, bounds),
	fPluginView(view)
{
	// A plug-in's view starts clear: what it paints is all there is.
	View().hasBackground = false;
}

LinuxNativeObject::~LinuxNativeObject()
{
	GetViews().Forget(*this);
	if (fOwnsView && fPluginView.finalize)
	{
		fPluginView.finalize(fPluginView.context);
	}
}

const LuaProxyVTable& LinuxNativeObject::GetProxyVTable() const
{
	return LuaNativeObjectProxyVTable::PluginView();
}

bool LinuxNativeObject::Initialize()
{
	// Only an object that reached Lua is initialized; from here on the view is ours to finalize.
	const bool first = !HasView();
	fOwnsView = true;
	LinuxDisplayObject::Initialize();
	if (first)
	{
		Resized();
	}
	return true;
}

void LinuxNativeObject::SetSelfBounds(float width, float height)
{
	LinuxDisplayObject::SetSelfBounds(width, height);
	if (HasView())
	{
		Resized();
	}
}

void LinuxNativeObject::Resized()
{
	if (fPluginView.resize)
	{
		fPluginView.resize(GetView().width, GetView().height, fPluginView.context);
	}
}

int LinuxNativeObject::ValueForKey(lua_State* L, const char* key) const
{
	if (fPluginView.index)
	{
		if (int n = fPluginView.index(L, key, fPluginView.context); n > 0)
		{
			return n;
		}
	}
	return LinuxDisplayObject::ValueForKey(L, key);
}

bool LinuxNativeObject::SetValueForKey(lua_State* L, const char* key, int valueIndex)
{
	if (fPluginView.newIndex && fPluginView.newIndex(L, key, valueIndex, fPluginView.context) != 0)
	{
		// The plug-in's picture may have changed with the key.
		Changed();
		return true;
	}
	return LinuxDisplayObject::SetValueForKey(L, key, valueIndex);
}

void LinuxNativeObject::Paint(void* cairo, double width, double height) const
{
	if (fPluginView.paint)
	{
		fPluginView.paint(cairo, width, height, fPluginView.context);
	}
}

int LinuxNativeObject::Pointer(int phase, float x, float y)
{
	if (!fPluginView.pointer || !HasView())
	{
		return kOrvaneNativePointerIgnored;
	}
	const LinuxNativeView& view = GetView();
	const int answer = fPluginView.pointer(phase, double(x - (view.centerX - 0.5f * view.width)),
		double(y - (view.centerY - 0.5f * view.height)), fPluginView.context);
	// What the view heard may change its picture.
	Changed();
	return answer;
}

bool LinuxNativeObject::Key(const char* keyName, bool isDown)
{
	if (!fPluginView.key)
	{
		return false;
	}
	const bool used = fPluginView.key(keyName, isDown ? 1 : 0, fPluginView.context) != 0;
	Changed();
	return used;
}

bool LinuxNativeObject::Text(const char* utf8)
{
	if (!fPluginView.text)
	{
		return false;
	}
	fPluginView.text(utf8, fPluginView.context);
	Changed();
	return true;
}

void LinuxNativeObject::Focused(bool hasFocus)
{
	if (fPluginView.focus)
	{
		fPluginView.focus(hasFocus ? 1 : 0, fPluginView.context);
		Changed();
	}
}

} // namespace Vyr
