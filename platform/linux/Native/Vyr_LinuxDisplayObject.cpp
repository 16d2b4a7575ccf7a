/*
 * Keeps the list of native views and the text focus, and holds for each display object the state
 * of its view in screen pixels. Initialize registers an object with LinuxNativeViews and the
 * destructor removes it, so the list's plain pointers stay valid. Prepare copies the stage matrix
 * into fView, while the Lua keys and SetSelfBounds edit other fields of it. Changes to the list,
 * the focus or a view are announced through Touch.
 */
#include "linux/Native/Vyr_LinuxDisplayObject.h"

#include "Display/Scene/Vyr_Display.h"
#include "linux/Native/Vyr_LinuxNativeViews.h"
#include "linux/Native/Vyr_LinuxTextObject.h"
#include "linux/Video/Vyr_LinuxVideoPlayer.h"

#include "lua.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vyr
{

bool LinuxNativeViews::MayShowAnything(const LinuxVideoPlayer* player) const
{
	return !fViews.empty() || fPopup || (player && player->IsPresented());
}

void LinuxNativeViews::Add(LinuxDisplayObject& view)
{
	fViews.push_back(&view);
	Touch();
}

void LinuxNativeViews::Remove(LinuxDisplayObject& view)
{
	// DidEndEditing is not called here: Remove runs from the base destructor, when the text
	// object's own part is already destroyed.
	if (fFocus && static_cast<LinuxDisplayObject*>(fFocus) == &view)
	{
		fFocus = nullptr;
	}
	fViews.erase(std::remove(fViews.begin(), fViews.end(), &view), fViews.end());
	Touch();
}

void LinuxNativeViews::Advance(double seconds)
{
	// A view's Advance may add or remove views, so the loop walks a copy and looks each pointer up
	// in the live list before using it. A view added meanwhile waits for the next call.
	const std::vector<LinuxDisplayObject*> views = fViews;
	for (LinuxDisplayObject* view : views)
	{
		if (std::find(fViews.begin(), fViews.end(), view) != fViews.end())
		{
			view->Advance(seconds);
		}
	}
}

void LinuxNativeViews::SetFocus(LinuxTextObject* text)
{
	if (text)
	{
		fWebFocus = nullptr;
	}
	if (text == fFocus)
	{
		return;
	}
	if (text)
	{
		SetPluginFocus(nullptr);
	}
	LinuxTextObject* previous = fFocus;
	// Assigned before the callbacks run, so DidEndEditing already sees the new focus.
	fFocus = text;
	Touch();
	if (previous)
	{
		previous->DidEndEditing();
	}
	// DidEndEditing may itself have moved the focus, in which case text must not begin editing.
	if (text && fFocus == text)
	{
		text->DidBeginEditing();
	}
}

LinuxDisplayObject::LinuxDisplayObject(Vyr_Allocator* allocator, LinuxNativeViews& views, const Rect& bounds) :
	PlatformDisplayObject(allocator),
	fViews(views),
	fBounds(bounds),
	fHasView(false),
	fSavedHidden(false)
{
	float x = 0.0f;
	float y = 0.0f;
	fBounds.GetCenter(x, y);
	// The position moves into the translation: bounds from 10 to 110 become -50 to 50 with a
	// translation of 60.
	fBounds.MoveCenterToOrigin();
	Translate(x, y);
}

LinuxDisplayObject::~LinuxDisplayObject()
{
	if (fHasView)
	{
		fViews.Remove(*this);
	}
}

bool LinuxDisplayObject::Initialize()
{
	// Repeated calls must not register the object twice.
	if (!fHasView)
	{
		fHasView = true;
		fView.width = (fBounds.xMax - fBounds.xMin) * GetScreenScaleX();
		fView.height = (fBounds.yMax - fBounds.yMin) * GetScreenScaleY();
		fViews.Add(*this);
	}
	return true;
}

void LinuxDisplayObject::Changed()
{
	fViews.Touch();
}

void LinuxDisplayObject::Prepare(const Display& display)
{
	PlatformDisplayObject::Prepare(display);
	const Matrix& m = GetStageMatrix();
	float ox = 0.0f;
	float oy = 0.0f;
	GetScreenOrigin(ox, oy);
	const bool identity = m.IsIdentity();
	const float tx = identity ? 0.0f : m.tx;
	const float ty = identity ? 0.0f : m.ty;
	LinuxNativeView placed = fView;
	placed.centerX = GetScreenScaleX() * (tx + ox);
	placed.centerY = GetScreenScaleY() * (ty + oy);
	placed.a = identity ? 1.0f : m.a;
	placed.b = identity ? 0.0f : -m.b;
	placed.c = identity ? 0.0f : -m.c;
	placed.d = identity ? 1.0f : m.d;
	// placed started as a copy of fView, so only a new placement can differ, and an unmoved view
	// causes no Touch.
	if (std::memcmp(&placed, &fView, sizeof(placed)) != 0)
	{
		fView = placed;
		Changed();
	}
}

void LinuxDisplayObject::OnBecameOffscreen()
{
	// Remembers the visibility in force before hiding, for OnBecomingOnscreen to restore.
	fSavedHidden = fView.hidden;
	fView.hidden = true;
	Changed();
}

void LinuxDisplayObject::OnBecomingOnscreen()
{
	fView.hidden = fSavedHidden;
	fSavedHidden = false;
	Changed();
}

void LinuxDisplayObject::SetSelfBounds(float width, float height)
{
	const float sx = GetScreenScaleX();
	const float sy = GetScreenScaleY();
	// A negative size leaves that side alone. fView holds pixels, so the other side is divided by
	// its scale: at scale 2, a view 80 pixels high keeps a half height of 20.
	if (width >= 0.0f)
	{
		fBounds = Rect(width * 0.5f, (fView.height / sy) * 0.5f);
		Invalidate(kGeometryFlag | kStageBoundsFlag);
		fView.width = sx * width;
	}
	if (height >= 0.0f)
	{
		fBounds = Rect((fView.width / sx) * 0.5f, height * 0.5f);
		Invalidate(kGeometryFlag | kStageBoundsFlag);
		fView.height = sy * height;
	}
	Changed();
}

bool LinuxDisplayObject::ContainsScreenPoint(float x, float y) const
{
	return fHasView && !fView.hidden && std::fabs(x - fView.centerX) <= fView.width * 0.5f &&
		std::fabs(y - fView.centerY) <= fView.height * 0.5f;
}

int LinuxDisplayObject::ValueForKey(lua_State* L, const char* key) const
{
	if (std::strcmp(key, "isVisible") == 0)
	{
		lua_pushboolean(L, !fView.hidden);
	}
	else if (std::strcmp(key, "alpha") == 0)
	{
		lua_pushnumber(L, fView.alpha);
	}
	else if (std::strcmp(key, "hasBackground") == 0)
	{
		lua_pushboolean(L, fView.hasBackground);
	}
	else
	{
		// The result is the number of values pushed on the Lua stack, so an unknown key pushes
		// nothing.
		return 0;
	}
	return 1;
}

bool LinuxDisplayObject::SetValueForKey(lua_State* L, const char* key, int valueIndex)
{
	if (std::strcmp(key, "isVisible") == 0)
	{
		fView.hidden = !lua_toboolean(L, valueIndex);
	}
	else if (std::strcmp(key, "alpha") == 0)
	{
		// lua_tonumber gives 0 for a value that is not a number, which makes the view fully
		// transparent.
		fView.alpha = float(lua_tonumber(L, valueIndex));
	}
	else if (std::strcmp(key, "hasBackground") == 0)
	{
		fView.hasBackground = lua_toboolean(L, valueIndex) != 0;
	}
	else
	{
		return false;
	}
	Changed();
	return true;
}

} // namespace Vyr
