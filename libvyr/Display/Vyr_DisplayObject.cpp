/*
 * Implements the base node of the scene tree: a local transform, alpha, anchor, mask and cached
 * content bounds, tied to a Lua proxy and optionally a physics body. Setters change a value and
 * raise dirty flags, mostly through Invalidate, which also marks ancestors' bounds and asks the
 * stage for a redraw. Later passes consume the flags: UpdateTransform rebuilds the stage matrix
 * from the parent's, Prepare and UpdateStageBounds rely on that matrix, and CullOffscreen relies
 * on the bounds. StageBounds can answer between passes by composing local matrices itself. Events
 * reach script through the proxy's table.
 */
#include "Display/Vyr_DisplayObject.h"

#include "Display/Vyr_BitmapMask.h"
#include "Display/Vyr_Display.h"
#include "Display/Vyr_DisplayDefaults.h"
#include "Display/Vyr_GroupObject.h"
#include "Display/Vyr_LuaProxy.h"
#include "Display/Vyr_Scene.h"
#include "Display/Vyr_StageObject.h"

#include "Physics/Vyr_PhysicsBody.h"
#include "Physics/Vyr_PhysicsWorld.h"

#include "Display/Vyr_DisplayObjectExtensions.h"
#include "Events/Vyr_Event.h"
#include "Events/Vyr_ServiceEvent.h"
#include "Lua/Vyr_Lua.h"
#include "Runtime/Vyr_Runtime.h"
#include "Renderer/Vyr_Uniform.h"

#include "lauxlib.h"
#include "lua.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace Vyr
{

namespace
{

// The tolerance is absolute, about 1.2e-7, whatever the size of the values being compared.
bool IsTiny(float value)
{
	return std::fabs(value) < FLT_EPSILON;
}

} // namespace

// Matches the exact, case-sensitive name; null or an unlisted name gives 0, which is no listener
// bit.
int DisplayObject::ListenerMaskForEventName(const char* name)
{
	static const struct
	{
		const char* name;
		int mask;
	} kNames[] = {
		{"touch", kTouchListener},
		{"tap", kTapListener},
		{"sprite", kSpriteListener},
		{"mouse", kMouseListener},
		{"finalize", kFinalizeListener},
	};
	if (!name)
	{
		return 0;
	}
	for (const auto& entry : kNames)
	{
		if (std::strcmp(entry.name, name) == 0)
		{
			return entry.mask;
		}
	}
	return 0;
}

DisplayObject::DisplayObject(Vyr_Allocator* allocator) :
	fAllocator(allocator),
	fParent(nullptr),
	fProxy(nullptr),
	fExtensions(nullptr),
	fFocusId(nullptr),
	fClassName("DisplayObject"),
	fDefinedAt(allocator),
	fLastChangeAt(allocator),
	fMask(nullptr),
	fMaskUniform(nullptr),
	fAnchorOffsetX(0),
	fAnchorOffsetY(0),
	fDirtyFlags(kDefaultFlags),
	fProperties(kIsVisible | kIsHitTestMasked),
	fAlpha(255),
	fCumulativeAlpha(255),
	fListenerMask(0)
{
}

// The stage is looked up first because both the focus and the mask uniform's release depend on it.
// With a stage the uniform goes to the scene's release queue; without one it is deleted here.
DisplayObject::~DisplayObject()
{
	StageObject* stage = GetStage();
	if (stage)
	{
		stage->GetScene().ClearFocus(this);
	}
	if (fMaskUniform)
	{
		if (stage)
		{
			QueueRelease(fMaskUniform);
		}
		else
		{
			delete fMaskUniform;
		}
	}
	delete fMask;
	ReleaseExtensions();
	ReleaseProxy();
}

// Returns true when the stage matrix was rebuilt. An object that ShouldUpdate rejects keeps its
// dirty flag, so the change is picked up once it is shown or hit-testable again.
bool DisplayObject::UpdateTransform(const Matrix& parentToContent)
{
	if (!ShouldUpdate() || !IsDirty(kStageMatrixFlag))
	{
		return false;
	}
	fStageMatrix = parentToContent;
	fStageMatrix.Concat(GetLocalMatrix());
	DidUpdateTransform(fStageMatrix);
	ClearDirty(kStageMatrixFlag);
	// Geometry and the mask uniform derive from the stage matrix, so a new matrix makes both
	// stale. Invalidate drops the mask bit when there is no mask.
	Invalidate(kGeometryFlag | kMaskFlag);
	SetDirty(kStageBoundsFlag);
	return true;
}

void DisplayObject::Prepare(const Display&)
{
	// Reads fStageMatrix as it stands, so UpdateTransform has to run first in the frame.
	if (IsDirty(kMaskFlag) && fMask && fMaskUniform)
	{
		UpdateMaskUniform(*fMaskUniform, fStageMatrix, *fMask);
	}
	ClearDirty(kMaskFlag);
}

void DisplayObject::Translate(float dx, float dy)
{
	if (IsTiny(dx) && IsTiny(dy))
	{
		return;
	}
	fTransform.Translate(dx, dy);
	// Runs after fTransform has changed, since MoveBody copies the position from it; false keeps
	// the body's own angle.
	MoveBody(false);
	Invalidate(kGeometryFlag | kStageMatrixFlag | kMaskFlag);
}

// With isNewValue false, sx and sy are factors, so 1 and 1 change nothing and return early. With
// it true they are the new scales, where 1 is a real value and must go through.
void DisplayObject::Scale(float sx, float sy, bool isNewValue)
{
	if (!isNewValue && IsTiny(sx - 1.0f) && IsTiny(sy - 1.0f))
	{
		return;
	}
	fTransform.SetScale(isNewValue, sx, sy);
	Invalidate(kTransformFlags);
}

void DisplayObject::Rotate(float deltaDegrees)
{
	if (IsTiny(deltaDegrees))
	{
		return;
	}
	fTransform.Rotate(deltaDegrees);
	MoveBody(true);
	Invalidate(kTransformFlags);
}

// Copies this object's position, and on request its rotation, to the physics body. Nothing is sent
// while kIsUpdatingFromPhysics is set, without a stage to reach the world through, or while the
// world is locked; fTransform keeps its new value in those cases.
void DisplayObject::MoveBody(bool withRotation)
{
	MPhysicsBody* body = fExtensions ? fExtensions->GetBody() : nullptr;
	if (!body || IsProperty(kIsUpdatingFromPhysics))
	{
		return;
	}
	StageObject* stage = GetStage();
	if (!stage)
	{
		return;
	}
	const PhysicsWorld& world = stage->GetDisplay().GetRuntime().GetPhysicsWorld();
	if (world.IsLocked())
	{
		return;
	}
	float scale = world.GetPixelsPerMeter();
	// The body works in metres and radians: at 30 pixels per metre x = 60 becomes 2, and 90
	// degrees becomes about 1.571.
	float angle = withRotation ? float(double(fTransform.GetRotation()) * M_PI / 180.0) : body->GetAngle();
	body->Wake();
	body->SetTransform(fTransform.GetX() / scale, fTransform.GetY() / scale, angle);
}

// Sends the finalize event before the proxy is invalidated and its table reference released,
// because DispatchEvent needs that table to reach the listener.
void DisplayObject::Finalize(lua_State* L)
{
	if (!fProxy || !L)
	{
		return;
	}
	if (HasListener(kFinalizeListener))
	{
		int top = lua_gettop(L);
		DispatchEvent(L, FinalizeEvent(), 1);
		// Drops whatever the dispatch left on the stack, result or error, so the caller's stack is
		// unchanged.
		lua_settop(L, top);
	}
	fProxy->Invalidate(L);
	fProxy->ReleaseTableRef(L);
}

// Calling it again keeps the existing proxy but still refreshes the recorded definition position.
void DisplayObject::InitProxy(lua_State* L)
{
	if (!fProxy)
	{
		fProxy = new LuaProxy(L, this);
	}
	SetDefinedAt(CallerPosition(L).c_str());
}

std::string DisplayObject::CallerPosition(lua_State* L)
{
	if (!L)
	{
		return std::string();
	}
	// The whole chunk name: luaL_where would shorten long paths and quote string chunks.
	lua_Debug ar;
	// Level 1 is the caller of the running C function. A C caller has no current line, so it
	// yields an empty string, which SetDefinedAt and SetLastChangeAt ignore.
	if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "Sl", &ar) || ar.currentline <= 0 || !ar.source)
	{
		return std::string();
	}
	const char* source = ar.source[0] == '@' ? ar.source + 1 : ar.source;
	return std::string(source) + ":" + std::to_string(ar.currentline) + ": ";
}

void DisplayObject::SetDefinedAt(const char* position)
{
	if (position && *position)
	{
		fDefinedAt.Set(position);
	}
}

void DisplayObject::SetLastChangeAt(const char* position)
{
	if (position && *position)
	{
		fLastChangeAt.Set(position);
	}
}

bool DisplayObject::InitExtensions()
{
	if (!fExtensions)
	{
		fExtensions = new DisplayObjectExtensions(*this);
	}
	return fExtensions != nullptr;
}

void DisplayObject::ReleaseExtensions()
{
	delete fExtensions;
	fExtensions = nullptr;
}

void DisplayObject::ReleaseProxy()
{
	if (fProxy)
	{
		// The proxy is detached from this object before it is deleted.
		fProxy->ClearOwner();
		delete fProxy;
		fProxy = nullptr;
	}
}

// Resizes by multiplying the scale, not by changing geometry: self width 50 with 100 requested
// gives a factor of 2. A size of zero or less leaves that axis alone, which is how
// SetGeometricProperty changes one axis by passing -1 for the other.
void DisplayObject::SetSelfBounds(float width, float height)
{
	Rect bounds;
	if (width > 0)
	{
		GetSelfBounds(bounds);
		float w = bounds.IsEmpty() ? 0.0f : bounds.Width();
		// Empty bounds count as width 0 and are skipped, which avoids dividing by zero.
		if (!IsTiny(width) && !IsTiny(w))
		{
			Scale(width / w, 1, false);
		}
	}
	if (height > 0)
	{
		GetSelfBounds(bounds);
		float h = bounds.IsEmpty() ? 0.0f : bounds.Height();
		if (!IsTiny(height) && !IsTiny(h))
		{
			Scale(1, height / h, false);
		}
	}
}

// Offsets are stored relative to the centre, so an anchor of 0.5 on both axes needs no shift.
bool DisplayObject::ShouldOffsetWithAnchor() const
{
	return !(IsTiny(fAnchorOffsetX) && IsTiny(fAnchorOffsetY));
}

void DisplayObject::SetV1Compatibility(bool on)
{
	SetProperty(kIsV1Compatibility, on);
	fTransform.SetReferencePosition(on);
}

// Marks this object's bounds stale, then its ancestors', since a group's bounds depend on its
// children. The climb stops below the stage, at an ancestor already marked, or after marking one
// rendered offscreen.
void DisplayObject::PropagateBoundsFlag()
{
	SetDirty(kStageBoundsFlag);
	if (!GetStage() || IsProperty(kIsRenderedOffscreen))
	{
		return;
	}
	for (GroupObject* ancestor = fParent; ancestor; ancestor = ancestor->GetParent())
	{
		if (static_cast<const DisplayObject*>(ancestor) == ancestor->GetStagePointer() ||
			ancestor->IsDirty(kStageBoundsFlag))
		{
			break;
		}
		ancestor->SetDirty(kStageBoundsFlag);
		if (ancestor->IsProperty(kIsRenderedOffscreen))
		{
			break;
		}
	}
}

// Central entry for changes. The mask bit is dropped without a mask, geometry, matrix or bounds
// bits spread to ancestors' bounds, and a redraw is requested whatever the bits. Only
// kGeometryFlag resets fTransform, so a caller that needs the reset without that bit does it
// itself.
void DisplayObject::Invalidate(uint16_t bits)
{
	if (!fMask)
	{
		bits &= ~kMaskFlag;
	}
	fDirtyFlags |= bits;
	if (bits & (kGeometryFlag | kStageMatrixFlag | kStageBoundsFlag))
	{
		PropagateBoundsFlag();
	}
	if (bits & kGeometryFlag)
	{
		fTransform.Invalidate();
	}
	InvalidateDisplay();
}

void DisplayObject::InvalidateDisplay()
{
	if (StageObject* stage = GetStage())
	{
		stage->InvalidateDisplay();
	}
}

// A group answers with its own stage pointer when it has one; other objects depend on their
// parent's. A detached object that is not such a group gets null.
StageObject* DisplayObject::GetStage()
{
	if (GroupObject* group = AsGroupObject(); group && group->GetStagePointer())
	{
		return group->GetStagePointer();
	}
	return fParent ? fParent->GetStagePointer() : nullptr;
}

const StageObject* DisplayObject::GetStage() const
{
	return const_cast<DisplayObject*>(this)->GetStage();
}

// Without a stage nothing is queued and the resource stays with the caller, so the destructor and
// SetMask check for a stage and delete directly otherwise.
void DisplayObject::QueueRelease(CPUResource* resource)
{
	StageObject* stage = GetStage();
	if (resource && stage)
	{
		stage->GetScene().QueueRelease(resource);
	}
}

void DisplayObject::QueueReleaseProxy(LuaUserdataProxy* proxy)
{
	StageObject* stage = GetStage();
	if (proxy && stage)
	{
		stage->GetScene().QueueReleaseProxy(proxy);
	}
}

void DisplayObject::SetParent(GroupObject* parent)
{
	fParent = parent;
	// The group's stage pointer must be updated before Invalidate, which finds the stage through
	// GetStage. A null parent clears it.
	if (GroupObject* group = AsGroupObject())
	{
		group->SetStagePointer(parent ? parent->GetStagePointer() : nullptr);
	}
	Invalidate(kTransformFlags);
}

void DisplayObject::SetProperty(uint16_t mask, bool on)
{
	fProperties = on ? (fProperties | mask) : (fProperties & ~mask);
}

void DisplayObject::SetVisible(bool on)
{
	if (IsVisible() == on)
	{
		return;
	}
	SetProperty(kIsVisible, on);
	PropagateBoundsFlag();
	InvalidateDisplay();
}

void DisplayObject::SetHitTestMasked(bool on)
{
	if (IsHitTestMasked() == on)
	{
		return;
	}
	SetProperty(kIsHitTestMasked, on);
	// The flag decides whether the mask clips the bounds, so without a mask the bounds stay valid.
	if (fMask)
	{
		PropagateBoundsFlag();
	}
}

void DisplayObject::SetAnchorChildren(bool on)
{
	SetProperty(kIsAnchorChildren, on);
	const StageObject* stage = GetStage();
	if (stage && stage->GetDisplay().GetDefaults().IsImageSheetFrameTrimCorrected())
	{
		fTransform.Invalidate();
		Invalidate(kStageMatrixFlag | kStageBoundsFlag);
	}
	else
	{
		Invalidate(kStageMatrixFlag);
	}
}

void DisplayObject::SetAlpha(uint8_t alpha)
{
	if (alpha == fAlpha)
	{
		return;
	}
	// Going to or from zero changes whether the object counts as shown, so ancestors' bounds go
	// stale: 1 to 0 does this, 255 to 128 does not.
	if ((alpha == 0) != (fAlpha == 0))
	{
		PropagateBoundsFlag();
	}
	fAlpha = alpha;
	SetDirty(kColorFlag);
	InvalidateDisplay();
}

void DisplayObject::UpdateCumulativeAlpha(uint8_t parentCumulativeAlpha)
{
	// Multiplies and shifts by 8: 128 under 128 gives 64. A parent at 255 is handled apart because
	// 255 * 255 >> 8 is 254, which would dim opaque objects at each level.
	uint8_t value = parentCumulativeAlpha == 255 ? fAlpha : uint8_t((unsigned(fAlpha) * parentCumulativeAlpha) >> 8);
	if (value != fCumulativeAlpha)
	{
		SetDirty(kColorFlag);
		InvalidateDisplay();
		fCumulativeAlpha = value;
	}
}

bool DisplayObject::ShouldUpdate() const
{
	return (IsVisible() && fAlpha > 0) || IsHitTestable();
}

// Pending work holds back drawing of a visible object, but kIsForceDraw overrides that as well as
// visibility and alpha.
bool DisplayObject::ShouldDraw() const
{
	return (IsVisible() && fAlpha > 0 && !HasPendingWork()) || IsProperty(kIsForceDraw);
}

bool DisplayObject::ShouldHitTest() const
{
	return IsHitTestable() || (IsVisible() && fAlpha > 0);
}

void DisplayObject::SetAnchorX(float value)
{
	// Stored as the distance from the centre: anchor 0 becomes -0.5 and anchor 1 becomes 0.5.
	float offset = value - 0.5f;
	if (IsTiny(offset - fAnchorOffsetX))
	{
		return;
	}
	fAnchorOffsetX = offset;
	// The bits passed below lack kGeometryFlag, so Invalidate would not reset fTransform. While it
	// stays valid, GetLocalMatrix skips GetAnchorOffset and the new anchor would be missed.
	fTransform.Invalidate();
	Invalidate(kStageMatrixFlag | kStageBoundsFlag);
}

void DisplayObject::SetAnchorY(float value)
{
	float offset = value - 0.5f;
	if (IsTiny(offset - fAnchorOffsetY))
	{
		return;
	}
	fAnchorOffsetY = offset;
	fTransform.Invalidate();
	Invalidate(kStageMatrixFlag | kStageBoundsFlag);
}

// Maps the index to centre offsets, then to anchors: 1 gives (-0.5, -0.5), so anchor (0, 0), and 3
// gives anchor (1, 0). An index outside 1 to 8 falls back to the centre.
void DisplayObject::SetReferencePoint(int index)
{
	static const float kOffsets[9][2] = {
		{0, 0}, {-0.5f, -0.5f}, {0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}, {-0.5f, 0.5f},
		{-0.5f, 0}};
	int row = (index >= 1 && index <= 8) ? index : 0;
	SetProperty(kIsUsingReferencePoint, true);
	SetAnchorX(kOffsets[row][0] + 0.5f);
	SetAnchorY(kOffsets[row][1] + 0.5f);
}

void DisplayObject::ResetReferencePoint()
{
	SetAnchorX(0.5f);
	SetAnchorY(0.5f);
	SetProperty(kIsUsingReferencePoint, false);
}

// Gives the shift that brings the anchor point to the local origin. With x from -50 to 50, anchor
// 0 gives 50 and anchor 1 gives -50. Empty bounds give no shift.
Vertex2 DisplayObject::GetAnchorOffset() const
{
	Rect bounds;
	GetSelfBoundsForAnchor(bounds);
	if (bounds.IsEmpty())
	{
		return {0, 0};
	}
	return {-(bounds.xMin + GetAnchorX() * bounds.Width()), -(bounds.yMin + GetAnchorY() * bounds.Height())};
}

Matrix DisplayObject::GetLocalMatrix() const
{
	Vertex2 anchor = {0, 0};
	Vertex2 pivot = {0, 0};
	bool offsets = ShouldOffsetWithAnchor();
	// The anchor shift is worked out just when fTransform is invalid; a valid one is handed a zero
	// shift. Whatever changes the anchor must therefore invalidate fTransform.
	if (offsets && !fTransform.IsValid())
	{
		anchor = GetAnchorOffset();
	}
	bool pivots = GetPivotOffset(pivot.x, pivot.y);
	return fTransform.GetMatrix(offsets ? &anchor : nullptr, pivots ? &pivot : nullptr);
}

// Stops at the first object rendered offscreen, which may be this one, because its content space
// ends there.
const DisplayObject* DisplayObject::TopOfTree() const
{
	const DisplayObject* object = this;
	while (!object->IsProperty(kIsRenderedOffscreen) && object->GetParent())
	{
		object = object->GetParent();
	}
	return object;
}

namespace
{

// Pushes a stale stage matrix down from the top of the tree to the object.
void PushStageMatrixDown(DisplayObject& object, const DisplayObject* top)
{
	if (&object == top || !object.GetParent())
	{
		return;
	}
	// Recurses to the top before looking at the flags, so a mark set on an ancestor is seen by
	// each descendant on the way back down.
	PushStageMatrixDown(*object.GetParent(), top);
	if (object.GetParent()->IsDirty(DisplayObject::kStageMatrixFlag))
	{
		object.Invalidate(DisplayObject::kStageMatrixFlag);
	}
}

} // namespace

// Returns content bounds that are right even between update passes. The cache is used when its own
// flag is clear and no ancestor, up to an offscreen-rendered one, has a stale stage matrix.
const Rect& DisplayObject::StageBounds()
{
	bool current = !IsDirty(kStageBoundsFlag);
	if (current && !IsProperty(kIsRenderedOffscreen))
	{
		for (const DisplayObject* ancestor = fParent; ancestor; ancestor = ancestor->GetParent())
		{
			if (ancestor->IsDirty(kStageMatrixFlag))
			{
				current = false;
				break;
			}
			if (ancestor->IsProperty(kIsRenderedOffscreen))
			{
				break;
			}
		}
	}
	if (current)
	{
		return fStageBounds;
	}

	Rect bounds;
	GetSelfBounds(bounds);
	// Self bounds and mask bounds are both in local space here, so they are intersected before any
	// matrix is applied.
	if (fMask && IsHitTestMasked())
	{
		Rect maskBounds;
		fMask->GetSelfBounds(maskBounds);
		bounds.Intersect(maskBounds);
	}
	PushStageMatrixDown(*this, TopOfTree());

	if (!IsDirty(kStageMatrixFlag))
	{
		fStageMatrix.TransformBounds(bounds);
	}
	else
	{
		float dx = 0;
		float dy = 0;
		// The trimmed-frame offset is in local space and so comes before the local matrix, as in
		// LocalToContent.
		if (GetTrimmedFrameOffset(dx, dy, false))
		{
			bounds.Translate(dx, dy);
		}
		GetLocalMatrix().TransformBounds(bounds);
		const DisplayObject* object = this;
		while (!object->IsProperty(kIsRenderedOffscreen) && object->GetParent())
		{
			object = object->GetParent();
			// A current stage matrix already contains all the levels above it, so the climb ends
			// there. With a stale parent and a current grandparent, the bounds go through the
			// object's local matrix, the parent's local matrix, then the grandparent's stage
			// matrix.
			if (!object->IsDirty(kStageMatrixFlag))
			{
				object->GetStageMatrix().TransformBounds(bounds);
				break;
			}
			object->GetLocalMatrix().TransformBounds(bounds);
		}
	}
	// Just the bounds are cached. The stage matrix and its flag are left for UpdateTransform.
	fStageBounds = bounds;
	ClearDirty(kStageBoundsFlag);
	return fStageBounds;
}

// Per-frame counterpart of StageBounds that trusts fStageMatrix without checking ancestors, so it
// belongs after UpdateTransform.
void DisplayObject::UpdateStageBounds()
{
	if (!IsDirty(kStageBoundsFlag))
	{
		return;
	}
	Rect bounds;
	GetSelfBounds(bounds);
	if (fMask && IsHitTestMasked())
	{
		Rect maskBounds;
		fMask->GetSelfBounds(maskBounds);
		bounds.Intersect(maskBounds);
	}
	fStageMatrix.TransformBounds(bounds);
	fStageBounds = bounds;
	ClearDirty(kStageBoundsFlag);
}

// Compares the cached stage bounds with the screen and calls a hook when the state flips, so the
// bounds must be up to date first. Hidden objects keep their last mark.
void DisplayObject::CullOffscreen(const Rect& screenBounds)
{
	if (!IsVisible() || fAlpha == 0)
	{
		return;
	}
	bool marked = IsOffscreen();
	// An empty screen rectangle turns culling off, so an object marked earlier is brought back.
	if (screenBounds.IsEmpty())
	{
		if (marked)
		{
			OnBecomingOnscreen();
			SetProperty(kIsOffscreen, false);
		}
		return;
	}
	bool inside = fStageBounds.Intersects(screenBounds);
	if (inside && marked)
	{
		// The hook runs before the mark is cleared, while OnBecameOffscreen runs after it is set,
		// so both see the object marked offscreen.
		OnBecomingOnscreen();
		SetProperty(kIsOffscreen, false);
	}
	else if (!inside && !marked)
	{
		SetProperty(kIsOffscreen, true);
		OnBecameOffscreen();
	}
}

float DisplayObject::GetGeometricProperty(int kind) const
{
	Rect bounds;
	switch (kind)
	{
	case kOriginX:
	case kOriginY:
	case kScaleX:
	case kScaleY:
	case kRotation:
		return fTransform.GetProperty(kind);
	case kWidth:
	case kHeight:
		GetSelfBounds(bounds);
		break;
	case kContentWidth:
	case kContentHeight:
		// Despite the const signature this may recompute and store the cached bounds. Content
		// sizes include the transforms, while kWidth and kHeight use self bounds.
		bounds = const_cast<DisplayObject*>(this)->StageBounds();
		break;
	default:
		return 0;
	}
	if (bounds.IsEmpty())
	{
		return 0;
	}
	return (kind == kWidth || kind == kContentWidth) ? bounds.Width() : bounds.Height();
}

// Position and rotation are applied as differences through Translate and Rotate, so an attached
// physics body follows. Content sizes fall to the default case and are ignored.
void DisplayObject::SetGeometricProperty(int kind, float value)
{
	switch (kind)
	{
	case kOriginX:
		if (value != fTransform.GetX())
		{
			Translate(value - fTransform.GetX(), 0);
		}
		break;
	case kOriginY:
		if (value != fTransform.GetY())
		{
			Translate(0, value - fTransform.GetY());
		}
		break;
	case kRotation:
		if (value != fTransform.GetRotation())
		{
			Rotate(value - fTransform.GetRotation());
		}
		break;
	case kScaleX:
	case kScaleY:
		fTransform.SetProperty(kind, value);
		Invalidate(kGeometryFlag | kStageMatrixFlag | kMaskFlag);
		break;
	case kWidth:
		SetSelfBounds(value, -1);
		break;
	case kHeight:
		SetSelfBounds(-1, value);
		break;
	default:
		break;
	}
}

float DisplayObject::GetMaskGeometricProperty(int kind) const
{
	// The range test relies on the mask kinds lying together, from kMaskOriginX to kMaskRotation.
	if (!fMask || kind < kMaskOriginX || kind > kMaskRotation)
	{
		return 0;
	}
	return fMask->GetTransform().GetProperty(kind);
}

void DisplayObject::SetMaskGeometricProperty(int kind, float value)
{
	if (!fMask || kind < kMaskOriginX || kind > kMaskRotation)
	{
		return;
	}
	Transform& transform = fMask->GetTransform();
	if (value == transform.GetProperty(kind))
	{
		return;
	}
	transform.SetProperty(kind, value);
	Invalidate(kMaskFlag | kStageBoundsFlag);
}

// Takes ownership of the mask and deletes the previous one, so old pointers to it are dead
// afterwards. The same pointer returns early, otherwise the mask being set would be deleted. An
// existing uniform is reused when one mask replaces another.
void DisplayObject::SetMask(Vyr_Allocator* allocator, BitmapMask* mask)
{
	if (mask == fMask)
	{
		return;
	}
	delete fMask;
	fMask = mask;
	if (mask)
	{
		if (!fMaskUniform)
		{
			fMaskUniform = new Uniform(allocator, Uniform::kMat3);
		}
		DidSetMask(mask, fMaskUniform);
	}
	else if (fMaskUniform)
	{
		if (GetStage())
		{
			QueueRelease(fMaskUniform);
		}
		else
		{
			delete fMaskUniform;
		}
		fMaskUniform = nullptr;
		DidSetMask(nullptr, nullptr);
	}
	Invalidate(kMaskFlag | kStageBoundsFlag);
}

// Builds the matrix from content space to mask texture coordinates. For a 100 by 50 mask, its
// centre inverts to (0, 0), moves to (50, 25) and scales to (0.5, 0.5).
Matrix DisplayObject::MaskTextureMatrix(const Matrix& stageMatrix, BitmapMask& mask)
{
	Matrix toMask = stageMatrix;
	toMask.Concat(mask.GetTransform().GetMatrix(nullptr, nullptr));
	Matrix inverse;
	toMask.Invert(inverse);
	float width = mask.GetContentWidth();
	float height = mask.GetContentHeight();
	inverse.Translate(width * 0.5f, height * 0.5f);
	// An empty mask skips the scaling, which would divide by zero.
	if (width > 0 && height > 0)
	{
		inverse.Scale(1.0f / width, 1.0f / height);
	}
	return inverse;
}

void DisplayObject::UpdateMaskUniform(Uniform& uniform, const Matrix& stageMatrix, BitmapMask& mask)
{
	MaskTextureMatrix(stageMatrix, mask).ToMat3(uniform.GetData());
}

void DisplayObject::LocalToContent(Vertex2& point) const
{
	float dx = 0;
	float dy = 0;
	if (GetTrimmedFrameOffset(dx, dy, false))
	{
		point.x += dx;
		point.y += dy;
	}
	for (const DisplayObject* object = this; object; object = object->GetParent())
	{
		object->GetLocalMatrix().Apply(point);
		if (object->IsProperty(kIsRenderedOffscreen))
		{
			break;
		}
	}
}

// Inverts the combined matrix, then removes the trimmed-frame offset, the reverse order of
// LocalToContent. The result tells whether such an offset was removed, not whether the conversion
// worked.
bool DisplayObject::ContentToLocal(Vertex2& point) const
{
	Matrix toContent;
	for (const DisplayObject* object = this; object; object = object->GetParent())
	{
		toContent.Prepend(object->GetLocalMatrix());
		if (object->IsProperty(kIsRenderedOffscreen))
		{
			break;
		}
	}
	Matrix inverse;
	toContent.Invert(inverse);
	inverse.Apply(point);
	float dx = 0;
	float dy = 0;
	bool trimmed = GetTrimmedFrameOffset(dx, dy, false);
	if (trimmed)
	{
		point.x -= dx;
		point.y -= dy;
	}
	return trimmed;
}

void DisplayObject::SetTransform(const Transform& transform)
{
	fTransform = transform;
	fTransform.Invalidate();
	Invalidate(kStageMatrixFlag);
}

void DisplayObject::SetHasListener(uint8_t mask, bool on)
{
	fListenerMask = on ? uint8_t(fListenerMask | mask) : uint8_t(fListenerMask & ~mask);
}

namespace
{

// (table, name, listener) -> whether table:addEventListener(name, listener) was called.
// Run protected: reading a listener's or the proxy's fields may reach script metamethods.
int CallAddEventListener(lua_State* L)
{
	if (!Lua::IsListener(L, 3, lua_tostring(L, 2)))
	{
		lua_pushboolean(L, 0);
		return 1;
	}
	lua_getfield(L, 1, "addEventListener");
	lua_pushvalue(L, 1);
	lua_pushvalue(L, 2);
	lua_pushvalue(L, 3);
	lua_call(L, 3, 0);
	lua_pushboolean(L, 1);
	return 1;
}

} // namespace

bool DisplayObject::AddEventListener(lua_State* L, const char* name, int listener) const
{
	if (!fProxy || !L || !name)
	{
		return false;
	}
	// Made absolute before anything is pushed, as a relative index would then point at another
	// slot.
	listener = Lua::Normalize(L, listener);
	int top = lua_gettop(L);
	if (listener < 1 || listener > top)
	{
		return false;
	}
	fProxy->PushTable(L);
	if (!lua_istable(L, -1))
	{
		lua_settop(L, top);
		return false;
	}
	lua_pushcfunction(L, CallAddEventListener);
	lua_insert(L, -2);
	lua_pushstring(L, name);
	lua_pushvalue(L, listener);
	bool added = Lua::DoCall(L, 3, 1) == 0 && lua_toboolean(L, -1) != 0;
	lua_settop(L, top);
	return added;
}

// Calls the proxy table's dispatchEvent with the table as self and the event as argument. Returns
// the call's status, and also 0 when there was nothing to call, in which case no results are
// pushed.
int DisplayObject::DispatchEvent(lua_State* L, const MEvent& event, int resultCount) const
{
	if (!fProxy || !L)
	{
		return 0;
	}
	fProxy->PushTable(L);
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		return 0;
	}
	lua_getfield(L, -1, "dispatchEvent");
	if (!lua_isfunction(L, -1))
	{
		lua_pop(L, 2);
		return 0;
	}
	lua_insert(L, -2);
	event.Push(L);
	// The event's target field is set to this object's own table before listeners see it.
	fProxy->PushTable(L);
	lua_setfield(L, -2, "target");
	return Lua::DoCallWithTraceback(L, 2, resultCount);
}

bool DisplayObject::DispatchEventWithTarget(lua_State* L, const MEvent& event) const
{
	if (!fProxy || !L)
	{
		return false;
	}
	int top = lua_gettop(L);
	int status = DispatchEvent(L, event, 1);
	// Status 0 may mean nothing was dispatched, so the stack height is checked before reading a
	// result. A failed call counts as handled.
	bool handled = status != 0 || (lua_gettop(L) > top && lua_toboolean(L, -1) != 0);
	lua_settop(L, top);
	return handled;
}

} // namespace Vyr
