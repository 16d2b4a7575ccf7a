/*
 * Takes a positional event from screen point to Lua listeners. Dispatch converts the point to
 * content coordinates, then either follows the ancestor chain of the stage's focused object or
 * builds a tree of the objects under the point and delivers through it from the leaves up. The
 * first listener to handle the event ends delivery; an unhandled event goes on to
 * MEvent::Dispatch. Push builds the Lua table, with subclasses adding fields to the base one.
 * Coordinates and time are mutable because they are filled in during const dispatch, so conversion
 * has to come before any Push.
 */
#include "Display/Scene/Vyr_HitEvent.h"

#include "Display/Paint/Vyr_BitmapMask.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Core/Vyr_Array.h"
#include "Display/Scene/Vyr_HitTestObject.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_MRuntime.h"

#include "lua.h"

#include <cmath>

namespace Vyr
{

namespace
{

// Indexed by TouchEvent::Phase, so the order must match that enum.
const char* const kPhaseNames[] = {"began", "moved", "stationary", "ended", "cancelled"};
// Indexed by MouseEvent::Type in the same order, from kGeneric to kScroll.
const char* const kMouseTypeNames[] = {"generic", "up", "down", "drag", "move", "scroll"};

// Expects the event table on top of the stack. Once the value is pushed the table is at -2, and
// lua_setfield pops the value, leaving the table on top again.
void SetNumber(lua_State* L, const char* key, double value)
{
	lua_pushnumber(L, value);
	lua_setfield(L, -2, key);
}

void SetInteger(lua_State* L, const char* key, lua_Integer value)
{
	lua_pushinteger(L, value);
	lua_setfield(L, -2, key);
}

void SetBoolean(lua_State* L, const char* key, bool value)
{
	lua_pushboolean(L, value ? 1 : 0);
	lua_setfield(L, -2, key);
}

// Objects removed while they were receiving the event go to the orphanage now.
void EmptyReserveStage(Display& display)
{
	StageObject& reserve = display.GetReserveStage();
	StageObject& orphanage = display.GetOrphanage();
	// Each pass must take the last child out of the reserve, by Insert or by Remove, or the loop
	// would not end.
	while (reserve.NumChildren() > 0)
	{
		DisplayObject* child = &reserve.ChildAt(reserve.NumChildren() - 1);
		if (!orphanage.Insert(-1, child, false))
		{
			delete reserve.Remove(reserve.NumChildren() - 1);
		}
	}
}

} // namespace

// A negative time means not stamped yet; the first Push fills it in.
HitEvent::HitEvent(float x, float y) :
	fX(x),
	fY(y),
	fScreenX(x),
	fScreenY(y),
	fTime(-1),
	fId(nullptr)
{
}

// Scales first, then subtracts the origin, which is therefore in content units: screenX 100 with
// scale 0.5 and origin -20 gives 50 + 20 = 70.
void HitEvent::ScreenToContent(const Display& display, float screenX, float screenY, float& x, float& y)
{
	x = screenX * display.ContentScaleX() - display.ScreenOriginX();
	y = screenY * display.ContentScaleY() - display.ScreenOriginY();
}

// Starts from the untouched screen point each time, so converting twice on the way through
// Dispatch and DispatchFocused gives the same result.
void HitEvent::ToContentCoordinates(const MRuntime& runtime) const
{
	ScreenToContent(runtime.GetDisplay(), fScreenX, fScreenY, fX, fY);
}

int HitEvent::Push(lua_State* L) const
{
	Lua::NewEvent(L, Name());
	SetNumber(L, "x", fX);
	SetNumber(L, "y", fY);
	// Stamped once and kept, so every listener of this event reads the same time, however long
	// earlier listeners took. Without a runtime the time is 0.
	if (fTime < 0)
	{
		MRuntime* runtime = LuaContext::GetRuntime(L);
		fTime = runtime ? runtime->GetElapsedMS() : 0.0;
	}
	SetNumber(L, "time", fTime);
	return 1;
}

void HitEvent::Dispatch(lua_State* L, MRuntime& runtime) const
{
	ToContentCoordinates(runtime);
	Display& display = runtime.GetDisplay();
	StageObject& stage = display.GetStage();
	bool handled = false;
	// A focused object gets the event wherever the point lies; no hit test is made.
	if (DisplayObject* focus = stage.GetFocus())
	{
		handled = DispatchFocused(L, runtime, *focus);
	}
	else
	{
		Matrix identity;
		stage.UpdateTransform(identity);
		// The root lives on the C++ stack: leaving this block frees the whole tree and clears the
		// in-hit-list marks.
		HitTestObject root(stage, nullptr);
		BuildHitTree(root, stage, identity);
		handled = DeliverOver(L, root);
	}
	if (!handled)
	{
		MEvent::Dispatch(L, runtime);
	}
	// Must follow the release of the hit tree, whose destructors still write to their target
	// objects.
	EmptyReserveStage(display);
}

bool HitEvent::DispatchFocused(lua_State* L, MRuntime& runtime, DisplayObject& object) const
{
	ToContentCoordinates(runtime);
	// Taken before any listener runs, which may move the objects.
	Array<DisplayObject*> chain(runtime.GetAllocator());
	for (DisplayObject* link = &object; link; link = link->GetParent())
	{
		chain.Append(link);
		link->SetProperty(DisplayObject::kIsInHitList, true);
		// The stage or offscreen link that ends the climb is itself part of the chain.
		if (link->IsProperty(DisplayObject::kIsRenderedOffscreen) || link == link->GetStage())
		{
			break;
		}
	}
	int mask = GetListenerMask();
	bool handled = false;
	// The loop runs on after the event is handled, because the remaining links still need their
	// mark cleared. Unlike in DeliverOver, groups are filtered by listener mask here too, so a
	// kind whose mask is 0 reaches no link and the result is false.
	for (DisplayObject* link : chain)
	{
		if (!handled && (link->GetListenerMask() & mask) != 0)
		{
			handled = link->DispatchEventWithTarget(L, *this);
		}
		link->SetProperty(DisplayObject::kIsInHitList, false);
	}
	return handled;
}

bool HitEvent::HitTestMask(const DisplayObject& object, const Matrix& matrix, float x, float y)
{
	BitmapMask* mask = object.GetMask();
	// A mask without a bitmap counts as a miss, so an object that is hit-tested through it is not
	// hit.
	if (!mask || !mask->GetBitmap())
	{
		return false;
	}
	// Combines the object's matrix with the mask's own transform and inverts the result, which
	// takes the content point into the mask's local space.
	Matrix toMask = matrix;
	toMask.Concat(mask->GetTransform().GetMatrix(nullptr, nullptr));
	Matrix inverse;
	toMask.Invert(inverse);
	Vertex2 point = {x, y};
	inverse.Apply(point);
	const PlatformBitmap& bitmap = *mask->GetBitmap();
	// Local space has its origin at the bitmap's centre, while columns count from its left edge.
	// In a bitmap 64 wide, local x -32 is column 0 and local x 0 is column 32.
	int column = int(point.x + float(bitmap.Width()) * 0.5f);
	int row = int(point.y + float(bitmap.Height()) * 0.5f);
	return mask->HitTest(column, row);
}

// Adds a record for each child of the group that is under the point, recursing into subgroups.
// parentMatrix excludes the group's own local matrix, which is applied here.
void HitEvent::BuildHitTree(HitTestObject& record, GroupObject& group, const Matrix& parentMatrix) const
{
	Matrix matrix = parentMatrix;
	matrix.Concat(group.GetLocalMatrix());
	const Display& display = group.GetStage()->GetDisplay();
	for (int i = 0; i < group.NumChildren(); ++i)
	{
		DisplayObject& child = group.ChildAt(i);
		// A child that holds a focus id is left out along with its whole subtree.
		if (!child.ShouldHitTest() || child.IsProperty(DisplayObject::kSkipsHitTesting) || child.GetFocusId() ||
			!child.CanHitTest())
		{
			continue;
		}
		bool masked = child.GetMask() && child.IsHitTestMasked();
		Matrix childMatrix = matrix;
		if (masked)
		{
			childMatrix.Concat(child.GetLocalMatrix());
		}
		if (GroupObject* childGroup = child.AsGroupObject())
		{
			if (!child.HitTest(fX, fY))
			{
				continue;
			}
			if (masked)
			{
				// The cached bounds are refreshed before use and give a cheap rejection ahead of
				// the mask lookup.
				child.UpdateStageBounds();
				if (!child.GetCachedStageBounds().HitTest(fX, fY) || !HitTestMask(child, childMatrix, fX, fY))
				{
					continue;
				}
			}
			auto* childRecord = new HitTestObject(child, &record);
			// Passes matrix, not childMatrix: the callee applies the child's local matrix itself,
			// and it would otherwise count twice.
			BuildHitTree(*childRecord, *childGroup, matrix);
			// A group with nothing hit inside is dropped. DeliverOver takes a record without
			// children for a leaf, so keeping it would offer the event to an empty group.
			if (childRecord->NumChildren() > 0)
			{
				record.Prepend(childRecord);
			}
			else
			{
				delete childRecord;
			}
			continue;
		}
		if (child.IsOffscreen() || !child.StageBounds().HitTest(fX, fY))
		{
			continue;
		}
		child.Prepare(display);
		// The flag is forced on only for the hit test, then put back to its earlier value, since
		// the object may already have been set to force drawing.
		bool forced = child.IsProperty(DisplayObject::kIsForceDraw);
		child.SetProperty(DisplayObject::kIsForceDraw, true);
		bool hit = child.HitTest(fX, fY);
		child.SetProperty(DisplayObject::kIsForceDraw, forced);
		if (!hit || (masked && !HitTestMask(child, childMatrix, fX, fY)))
		{
			continue;
		}
		// Prepending reverses the order: children 0, 1 and 2 end up as 2, 1, 0, so the last child
		// is offered the event first.
		record.Prepend(new HitTestObject(child, &record));
	}
}

// Walks depth first: a group's descendants are offered the event before the group itself, and true
// from any level stops the whole walk.
bool HitEvent::DeliverOver(lua_State* L, const HitTestObject& record) const
{
	int mask = GetListenerMask();
	for (const HitTestObject* child = record.FirstChild(); child; child = child->NextSibling())
	{
		if (child->NumChildren() > 0)
		{
			if (DeliverOver(L, *child))
			{
				return true;
			}
			continue;
		}
		// Leaves need the event's mask bit: a tap (2) skips a leaf with mask 1 but reaches one
		// with mask 3.
		if ((child->Target().GetListenerMask() & mask) == 0)
		{
			continue;
		}
		if (child->Target().DispatchEventWithTarget(L, *this))
		{
			return true;
		}
	}
	// Groups and the stage get here without a mask check, once nothing below them has handled the
	// event.
	return record.Target().DispatchEventWithTarget(L, *this);
}

TouchEvent::TouchEvent() :
	HitEvent(0, 0),
	fPhase(kBegan),
	fFlags(0),
	fStartScreenX(0),
	fStartScreenY(0),
	fStartX(0),
	fStartY(0),
	fPressure(-1),
	fDeltaX(0),
	fDeltaY(0)
{
}

// The phase is clamped because it later indexes kPhaseNames: 7 becomes kCancelled (4). The deltas
// are taken from the points as passed in, before any conversion to content coordinates.
TouchEvent::TouchEvent(unsigned phase, float x, float y, float xStart, float yStart, float pressure) :
	HitEvent(x, y),
	fPhase(ClampPhase(phase)),
	fFlags(0),
	fStartScreenX(xStart),
	fStartScreenY(yStart),
	fStartX(xStart),
	fStartY(yStart),
	fPressure(pressure),
	fDeltaX(x - xStart),
	fDeltaY(y - yStart)
{
}

int TouchEvent::Push(lua_State* L) const
{
	HitEvent::Push(L);
	lua_pushstring(L, kPhaseNames[fPhase]);
	lua_setfield(L, -2, "phase");
	SetNumber(L, "xStart", fStartX);
	SetNumber(L, "yStart", fStartY);
	// Truncation is toward zero, so 2.7 becomes 2 and -2.7 becomes -2.
	SetInteger(L, "xDelta", lua_Integer(std::trunc(fDeltaX)));
	SetInteger(L, "yDelta", lua_Integer(std::trunc(fDeltaY)));
	// A negative pressure means none was reported, and the field is then absent from the table.
	if (fPressure >= 0)
	{
		SetNumber(L, "pressure", fPressure);
	}
	if (GetId())
	{
		lua_pushlightuserdata(L, const_cast<void*>(GetId()));
		lua_setfield(L, -2, "id");
	}
	return 1;
}

void TouchEvent::StartToContentCoordinates(const MRuntime& runtime) const
{
	ScreenToContent(runtime.GetDisplay(), fStartScreenX, fStartScreenY, fStartX, fStartY);
}

void TouchEvent::Dispatch(lua_State* L, MRuntime& runtime) const
{
	// HitEvent::Dispatch converts only the current point, so the start point has to be ready
	// before listeners see the table.
	StartToContentCoordinates(runtime);
	HitEvent::Dispatch(L, runtime);
}

// MultitouchEvent calls this without going through Dispatch, so both points are converted here.
bool TouchEvent::DispatchFocused(lua_State* L, MRuntime& runtime, StageObject&, DisplayObject& object) const
{
	ToContentCoordinates(runtime);
	StartToContentCoordinates(runtime);
	return HitEvent::DispatchFocused(L, runtime, object);
}

void MultitouchEvent::Dispatch(lua_State* L, MRuntime& runtime) const
{
	if (fCount < 1 || !fTouches)
	{
		return;
	}
	// The first touch's phase stands for the whole group.
	TouchEvent::Phase phase = fTouches[0].GetPhase();
	StageObject& stage = runtime.GetDisplay().GetStage();
	for (int i = 0; i < fCount; ++i)
	{
		const TouchEvent& touch = fTouches[i];
		// Focus is looked up by touch id, so two fingers can hold different objects. A touch
		// without its own focus takes the ordinary route, where the stage-wide focus may still
		// claim it.
		DisplayObject* object = stage.GetFocus(touch.GetId());
		if (object)
		{
			touch.DispatchFocused(L, runtime, stage, *object);
			if (phase == TouchEvent::kEnded || phase == TouchEvent::kCancelled)
			{
				// The touch is over, so its object gives up the per-touch focus.
				stage.SetFocus(object, nullptr);
			}
		}
		else
		{
			touch.Dispatch(L, runtime);
		}
	}
}

int TapEvent::Push(lua_State* L) const
{
	HitEvent::Push(L);
	SetInteger(L, "numTaps", fNumTaps);
	return 1;
}

int DragEvent::Push(lua_State* L) const
{
	HitEvent::Push(L);
	SetInteger(L, "xDelta", lua_Integer(std::trunc(fDeltaX)));
	SetInteger(L, "yDelta", lua_Integer(std::trunc(fDeltaY)));
	return 1;
}

MouseEvent::MouseEvent(Type type, float x, float y, float scrollX, float scrollY, int clickCount, uint8_t buttons,
	uint8_t modifiers) :
	HitEvent(x, y),
	fType(type),
	fScrollX(scrollX),
	fScrollY(scrollY),
	fClickCount(clickCount),
	fButtons(buttons),
	fModifiers(modifiers)
{
}

int MouseEvent::Push(lua_State* L) const
{
	HitEvent::Push(L);
	SetNumber(L, "scrollX", fScrollX);
	SetNumber(L, "scrollY", fScrollY);
	SetInteger(L, "clickCount", fClickCount);
	// Buttons and modifiers are bit sets: buttons 0x05 reports primary and middle down, secondary
	// up.
	SetBoolean(L, "isPrimaryButtonDown", (fButtons & kPrimaryButton) != 0);
	SetBoolean(L, "isSecondaryButtonDown", (fButtons & kSecondaryButton) != 0);
	SetBoolean(L, "isMiddleButtonDown", (fButtons & kMiddleButton) != 0);
	SetBoolean(L, "isShiftDown", (fModifiers & kShift) != 0);
	SetBoolean(L, "isAltDown", (fModifiers & kAlt) != 0);
	SetBoolean(L, "isCtrlDown", (fModifiers & kCtrl) != 0);
	SetBoolean(L, "isCommandDown", (fModifiers & kCommand) != 0);
	// Guards the name table's bounds; a type outside the enum leaves the field unset.
	if (fType >= kGeneric && fType <= kScroll)
	{
		lua_pushstring(L, kMouseTypeNames[fType]);
		lua_setfield(L, -2, "type");
	}
	return 1;
}

} // namespace Vyr
