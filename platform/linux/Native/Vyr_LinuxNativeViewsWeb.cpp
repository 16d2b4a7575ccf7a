// The native views' web pages: which page has the window's input, and which page a screen
// point falls on.
#include "Display/Lua/Vyr_NativeObjectLua.h"
#include "linux/Native/Vyr_LinuxNativeViews.h"
#include "linux/Native/Vyr_LinuxWebPopup.h"
#include "linux/Native/Vyr_LinuxWebViewObject.h"

#include <cmath>

namespace Vyr
{

void LinuxNativeViews::SetWebFocus(LinuxWebPage* page)
{
	if (page)
	{
		// One of the three kinds of focus at a time: a text's, a plug-in view's or a page's.
		SetFocus(nullptr);
		SetPluginFocus(nullptr);
	}
	fWebFocus = page;
}

namespace
{

// The point in the pixels of a view drawn centred on (cx, cy) with the matrix (a, b, c, d).
bool ViewPoint(float x, float y, float cx, float cy, float a, float b, float c, float d, float w, float h,
	int& px, int& py, bool anywhere)
{
	const float det = a * d - b * c;
	if (std::fabs(det) < 1e-6f)
	{
		return false;
	}
	const float dx = x - cx;
	const float dy = y - cy;
	const float lx = (d * dx - c * dy) / det + w / 2;
	const float ly = (-b * dx + a * dy) / det + h / 2;
	px = int(std::floor(lx));
	py = int(std::floor(ly));
	return anywhere || (lx >= 0 && ly >= 0 && lx < w && ly < h);
}

} // namespace

LinuxWebPage* LinuxNativeViews::WebPageAt(float x, float y, int& pageX, int& pageY, const LinuxWebPage* only) const
{
	if (fPopup && fPopup->GetPage() && (!only || only == fPopup->GetPage()))
	{
		const Rect& r = fPopup->GetScreenRect();
		const float w = r.xMax - r.xMin;
		const float h = r.yMax - r.yMin;
		if (ViewPoint(x, y, r.xMin + w / 2, r.yMin + h / 2, 1, 0, 0, 1, w, h, pageX, pageY, only != nullptr))
		{
			return fPopup->GetPage();
		}
	}
	for (auto it = fViews.rbegin(); it != fViews.rend(); ++it)
	{
		if (&(*it)->GetProxyVTable() != &LuaNativeObjectProxyVTable::WebView())
		{
			continue;
		}
		LinuxWebPage* page = static_cast<const LinuxWebViewObject*>(*it)->GetPage();
		const LinuxNativeView& v = (*it)->GetView();
		if (!page || v.hidden || v.alpha <= 0.0f || (only && only != page))
		{
			continue;
		}
		if (ViewPoint(x, y, v.centerX, v.centerY, v.a, v.b, v.c, v.d, v.width, v.height, pageX, pageY, only != nullptr))
		{
			return page;
		}
	}
	return nullptr;
}

} // namespace Vyr
