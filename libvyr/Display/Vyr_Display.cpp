#include "Display/Vyr_Display.h"

#include "Vyr_Event.h"
#include "Vyr_Runtime.h"
#include "Vyr_RuntimeInterfaces.h"

#include "lua.h"

namespace Vyr
{

Display::Display(Runtime& runtime) :
	fRuntime(runtime),
	fFrameDelegate(nullptr),
	fContentWidth(0),
	fContentHeight(0),
	fLaunchOrientation(1),
	fOrientation(1),
	fRenderCount(0),
	fInitialized(false),
	fMultisample(false)
{
}

Display::~Display() = default;

bool Display::Initialize(lua_State* L, int configIndex, int orientation, const char*, void*)
{
	lua_getfield(L, configIndex, "width");
	fContentWidth = int(lua_tointeger(L, -1));
	lua_getfield(L, configIndex, "height");
	fContentHeight = int(lua_tointeger(L, -1));
	lua_pop(L, 2);
	fLaunchOrientation = orientation;
	fOrientation = orientation;
	bool first = !fInitialized;
	fInitialized = true;
	return first;
}

void Display::WillBeginRunLoop() {}

void Display::Update()
{
	if (fFrameDelegate)
	{
		fFrameDelegate->WillDispatchFrameEvent();
	}
	lua_State* L = fRuntime.L();
	FrameEvent::Constant().Dispatch(L, fRuntime);
	LateUpdateEvent::Constant().Dispatch(L, fRuntime);
}

void Display::Render()
{
	++fRenderCount;
}

void Display::CollectOrphans(lua_State*) {}

void Display::Teardown() {}

void Display::OnOrientationChanged(int orientation)
{
	if (!fRuntime.IsProperty(Runtime::kFixedOrientationProperty))
	{
		fOrientation = orientation;
	}
}

} // namespace Vyr
