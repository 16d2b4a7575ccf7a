// Vyr::LinuxNativeObject: a native view that a compiled plug-in supplies as a record of
// callbacks (OrvaneNativeView). The host paints it where the object is; its keys go to the
// plug-in first, then to the native-view base.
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

private:
	void Resized();

	OrvaneNativeView fPluginView;
	bool fOwnsView = false;
};

} // namespace Vyr
