#include "linux/Native/Vyr_LinuxNativeObject.h"

#include "Display/Lua/Vyr_NativeObjectLua.h"

namespace Vyr
{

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

} // namespace Vyr
