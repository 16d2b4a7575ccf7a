// The display object's state: construction and release, property flags, visibility,
// alpha, dirty bits and their spread to ancestors, the stage it belongs to, and its mask.
// Transforms and bounds are in Vyr_DisplayObjectTransform.cpp, listener bits in
// Vyr_DisplayObjectEvents.cpp, the Lua side in Vyr_DisplayObjectLua.cpp.
#include "Display/Objects/Vyr_DisplayObject.h"

#include "Display/Paint/Vyr_BitmapMask.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Objects/Vyr_DisplayObjectExtensions.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Scene/Vyr_Scene.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Lua/Vyr_LuaProxy.h"
#include "Renderer/Vyr_Uniform.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Vyr
{

namespace
{

// Position texts by their text, with how many objects hold each. Runtimes on other
// threads make objects too, hence the lock; it is taken once an object, not per write.
struct PositionTexts
{
	std::mutex fMutex;
	std::unordered_map<std::string, size_t> fCounts;
};

PositionTexts& Positions()
{
	// Never destroyed: objects may outlive static destruction at exit.
	static PositionTexts* texts = new PositionTexts;
	return *texts;
}

const char* AcquirePositionText(const char* text)
{
	PositionTexts& texts = Positions();
	std::lock_guard<std::mutex> lock(texts.fMutex);
	auto entry = texts.fCounts.try_emplace(text, 0).first;
	++entry->second;
	return entry->first.c_str();
}

void ReleasePositionText(const char* text)
{
	if (!text)
	{
		return;
	}
	PositionTexts& texts = Positions();
	std::lock_guard<std::mutex> lock(texts.fMutex);
	auto entry = texts.fCounts.find(text);
	if (entry != texts.fCounts.end() && 0 == --entry->second)
	{
		texts.fCounts.erase(entry);
	}
}

} // namespace

DisplayObject::DisplayObject(Vyr_Allocator* allocator) :
	fDirtyFlags(kDefaultFlags),
	fProperties(kIsVisible | kIsHitTestMasked),
	fAlpha(255),
	fCumulativeAlpha(255),
	fListenerMask(0),
	fIsGroup(false),
	fParent(nullptr),
	fMask(nullptr),
	fAnchorOffsetX(0),
	fAnchorOffsetY(0),
	fExtensions(nullptr),
	fAllocator(allocator),
	fProxy(nullptr),
	fFocusId(nullptr),
	fClassName("DisplayObject"),
	fDefinedAt(nullptr),
	fLastChangeAt(nullptr),
	fMaskUniform(nullptr)
{
}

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
	ReleasePositionText(fDefinedAt);
	delete fLastChangeAt;
	// Deleted outside a finalization: the table is let go so that Lua can collect it.
	if (LuaProxy* proxy = fProxy)
	{
		fProxy = nullptr;
		proxy->OwnerDestroyed();
	}
}

void DisplayObject::Prepare(const Display&)
{
	if (IsDirty(kMaskFlag) && fMask && fMaskUniform)
	{
		UpdateMaskUniform(*fMaskUniform, fStageMatrix, *fMask);
	}
	ClearDirty(kMaskFlag);
}

void DisplayObject::SetDefinedAt(const char* position)
{
	if (position && *position && !(fDefinedAt && std::strcmp(fDefinedAt, position) == 0))
	{
		const char* old = fDefinedAt;
		fDefinedAt = AcquirePositionText(position);
		ReleasePositionText(old);
	}
}

void DisplayObject::SetLastChangeAt(const char* position)
{
	if (position && *position)
	{
		LastChangeText().Set(position);
		fLastChangeChunk = nullptr;
	}
}

String& DisplayObject::LastChangeText() const
{
	if (!fLastChangeAt)
	{
		fLastChangeAt = new String(fAllocator);
	}
	return *fLastChangeAt;
}

const char* DisplayObject::GetLastChangeAt() const
{
	if (fLastChangeChunk)
	{
		char position[512];
		std::snprintf(position, sizeof(position), "%s:%d: ", fLastChangeChunk, fLastChangeLine);
		LastChangeText().Set(position);
		fLastChangeChunk = nullptr;
	}
	return fLastChangeAt ? fLastChangeAt->GetString() : nullptr;
}

bool DisplayObject::InitExtensions()
{
	if (!fExtensions)
	{
		fExtensions = new DisplayObjectExtensions(*this);
	}
	if (fProxy)
	{
		fProxy->SetExtensionTable(fExtensions);
	}
	return fExtensions != nullptr;
}

void DisplayObject::ReleaseExtensions()
{
	if (fProxy && fProxy->GetExtensionTable() == fExtensions)
	{
		fProxy->SetExtensionTable(nullptr);
	}
	delete fExtensions;
	fExtensions = nullptr;
}

const LuaProxyVTable* DisplayObject::GetProxyExtensionTable() const
{
	return fExtensions;
}

void DisplayObject::ReleaseProxy()
{
	// The proxy lives in its Lua userdata, which frees it when collected.
	if (fProxy)
	{
		fProxy->ClearOwner();
		fProxy = nullptr;
	}
}

void DisplayObject::SetV1Compatibility(bool on)
{
	SetProperty(kIsV1Compatibility, on);
	fTransform.SetReferencePosition(on);
}

void DisplayObject::PropagateBoundsFlag()
{
	PropagateBoundsFlag(GetStage());
}

// The object's own bounds mark, and a group anchored on its children placed again (not
// during the tree's update).
__attribute__((always_inline)) inline void DisplayObject::MarkOwnBounds()
{
	SetDirty(kStageBoundsFlag);
	if (fIsGroup && static_cast<GroupObject*>(this)->IsAnchoredOnChildren() && !GroupObject::IsUpdatingTree())
	{
		static_cast<GroupObject*>(this)->ChildrenBoundsChanged();
	}
}

// Inline in Invalidate, which every property write reaches.
__attribute__((always_inline)) inline void DisplayObject::PropagateBoundsFlag(const StageObject* stage)
{
	MarkOwnBounds();
	const bool anchors = !GroupObject::IsUpdatingTree();
	if (!stage || IsProperty(kIsRenderedOffscreen))
	{
		return;
	}
	// An ancestor already marked has marked its own ancestors; the stage's bounds are the
	// screen's and an offscreen root's tree ends at it. Groups anchored on their children
	// are looked for all the way up, as marks do not tell whether they were placed since.
	bool marking = true;
	for (GroupObject* ancestor = fParent; ancestor; ancestor = ancestor->GetParent())
	{
		if (static_cast<const DisplayObject*>(ancestor) == ancestor->GetStagePointer())
		{
			break;
		}
		if (anchors && ancestor->IsAnchoredOnChildren())
		{
			ancestor->ChildrenBoundsChanged();
		}
		marking = marking && !ancestor->IsDirty(kStageBoundsFlag);
		if (marking)
		{
			ancestor->SetDirty(kStageBoundsFlag);
		}
		else if (!anchors)
		{
			break;
		}
		if (ancestor->IsProperty(kIsRenderedOffscreen))
		{
			break;
		}
	}
}

void DisplayObject::Invalidate(uint16_t bits)
{
	if (!fMask)
	{
		bits &= ~kMaskFlag;
	}
	fDirtyFlags |= bits;
	// Every property write lands here: the stage is looked up once. A stage's own child has
	// that stage as GetStage answers (a group's pointer is set from its parent's), found from
	// the parent instead of a group's own pointer, which lies on a line a write reads for
	// nothing else.
	GroupObject* parent = fParent;
	StageObject* top = parent ? parent->GetStagePointer() : nullptr;
	if (top && static_cast<const DisplayObject*>(top) == parent)
	{
		// PropagateBoundsFlag's walk up would end at once, at the stage.
		if (bits & (kGeometryFlag | kStageMatrixFlag | kStageBoundsFlag))
		{
			MarkOwnBounds();
		}
		if (bits & kGeometryFlag)
		{
			fTransform.Invalidate();
		}
		top->InvalidateDisplay();
		return;
	}
	InvalidateBelowStage(bits);
}

void DisplayObject::InvalidateBelowStage(uint16_t bits)
{
	StageObject* stage = GetStage();
	if (bits & (kGeometryFlag | kStageMatrixFlag | kStageBoundsFlag))
	{
		PropagateBoundsFlag(stage);
	}
	if (bits & kGeometryFlag)
	{
		fTransform.Invalidate();
	}
	if (stage)
	{
		stage->InvalidateDisplay();
	}
}

void DisplayObject::InvalidateDisplay()
{
	if (StageObject* stage = GetStage())
	{
		stage->InvalidateDisplay();
	}
}

StageObject* DisplayObject::GetStage()
{
	// fIsGroup is what AsGroupObject answers, without the virtual call.
	if (StageObject* own = fIsGroup ? static_cast<GroupObject*>(this)->GetStagePointer() : nullptr)
	{
		return own;
	}
	return fParent ? fParent->GetStagePointer() : nullptr;
}

const StageObject* DisplayObject::GetStage() const
{
	return const_cast<DisplayObject*>(this)->GetStage();
}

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
	if (GroupObject* group = AsGroupObject())
	{
		group->SetStagePointer(parent ? parent->GetStagePointer() : nullptr);
	}
	Invalidate(kTransformFlags);
}

void DisplayObject::SetProperty(uint16_t mask, bool on)
{
	fProperties = on ? (fProperties | mask) : (fProperties & ~mask);
	if (mask & (kIsV1Compatibility | kIsUsingReferencePoint))
	{
		fTransform.SetScriptOffset(UsesScriptOffset());
	}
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
	if (fMask)
	{
		PropagateBoundsFlag();
	}
}

void DisplayObject::SetAnchorChildren(bool on)
{
	SetProperty(kIsAnchorChildren, on);
	// The cached matrix holds the anchor offset it was built with (or none).
	fTransform.Invalidate();
	Invalidate(kStageMatrixFlag | kStageBoundsFlag);
}

void DisplayObject::SetAlpha(uint8_t alpha)
{
	if (alpha == fAlpha)
	{
		return;
	}
	// Crossing alpha 0 takes the object out of the frame's update or brings it back: its
	// cached bounds and its ancestors' are made again.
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
	const uint8_t value = CumulativeAlphaUnder(parentCumulativeAlpha);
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

bool DisplayObject::ShouldDraw() const
{
	return (IsVisible() && fAlpha > 0 && !HasPendingWork()) || IsProperty(kIsForceDraw);
}

bool DisplayObject::ShouldHitTest() const
{
	return IsHitTestable() || (IsVisible() && fAlpha > 0);
}

void DisplayObject::CullOffscreen(const Rect& screenBounds)
{
	if (!IsVisible() || fAlpha == 0)
	{
		return;
	}
	bool marked = IsOffscreen();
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
		OnBecomingOnscreen();
		SetProperty(kIsOffscreen, false);
	}
	else if (!inside && !marked)
	{
		SetProperty(kIsOffscreen, true);
		OnBecameOffscreen();
	}
}

float DisplayObject::GetMaskGeometricProperty(int kind) const
{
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

Matrix DisplayObject::MaskTextureMatrix(const Matrix& stageMatrix, BitmapMask& mask)
{
	Matrix toMask = stageMatrix;
	toMask.Concat(mask.GetTransform().GetMatrix(nullptr, nullptr));
	Matrix inverse;
	toMask.Invert(inverse);
	float width = mask.GetContentWidth();
	float height = mask.GetContentHeight();
	inverse.Translate(width * 0.5f, height * 0.5f);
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

} // namespace Vyr
