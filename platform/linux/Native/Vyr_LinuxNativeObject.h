// Vyr::LinuxNativeObject: a native view that a compiled plug-in supplies as a record of
// callbacks (OrvaneNativeView). The host paints it where the object is and gives it the
// window's pointer and keys; its property keys go to the plug-in first, then to the base.
#pragma once

#include "linux/Native/Vyr_LinuxDisplayObject.h"
#include "orvane/OrvaneNativeObject.h"

namespace Vyr
{

class LinuxNativeObject : public LinuxDisplayObject
{
public:
	LinuxNativeObject(Vyr_Allocator* allocator, LinuxNativeViews& views, const Rect& bounds,
		const OrvaneNativeView& view);
	// Finalizes the plug-in's view once the object had taken it.
	~LinuxNativeObject() override;

	const LuaProxyVTable& GetProxyVTable() const override;
	// Takes the plug-in's view and tells it its size.
	bool Initialize() override;
	void SetSelfBounds(float width, float height) override;
	int ValueForKey(lua_State* L, const char* key) const override;
	bool SetValueForKey(lua_State* L, const char* key, int valueIndex) override;

	// Paints into a cairo_t* whose origin is the frame's top-left corner.
	void Paint(void* cairo, double width, double height) const;

	// The window's input, at screen pixels (x, y): the plug-in's answer (kOrvaneNativePointer*,
	// 0 for a view without a pointer callback); whether it used the key; its focus changed.
	int Pointer(int phase, float x, float y);
	bool Key(const char* keyName, bool isDown);
	bool Text(const char* utf8);
	void Focused(bool hasFocus);
	LinuxNativeObject* AsPluginView() override { return this; }

private:
	void Resized();

	OrvaneNativeView fPluginView;
	bool fOwnsView = false;
};

} // namespace Vyr
