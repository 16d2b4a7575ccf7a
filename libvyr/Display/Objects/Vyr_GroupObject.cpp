#include "Display/Objects/Vyr_GroupObject.h"

#include "Display/Paint/Vyr_BitmapMask.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_Scene.h"
#include "Display/Objects/Vyr_RectObject.h"
#include "Display/Objects/Vyr_ShapeObject.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Scene/Vyr_UpdateWorkers.h"

#include "Core/Vyr_Log.h"
#include "Renderer/Vyr_Renderer.h"

#include <atomic>
#include <vector>

namespace Vyr
{

namespace
{

void MarkReleased(DisplayObject& object)
{
	object.SetProperty(DisplayObject::kIsBeingReleased, true);
	if (GroupObject* group = object.AsGroupObject())
	{
		for (int i = 0; i < group->NumChildren(); ++i)
		{
			MarkReleased(group->ChildAt(i));
		}
	}
}

// Children last first, each before its group; each object loses its touch focus first.
void FinalizeTree(lua_State* L, DisplayObject& object, Scene& scene)
{
	if (GroupObject* group = object.AsGroupObject())
	{
		for (int i = group->NumChildren() - 1; i >= 0; --i)
		{
			if (i < group->NumChildren())
			{
				FinalizeTree(L, group->ChildAt(i), scene);
			}
		}
	}
	scene.ClearFocus(&object);
	object.Finalize(L);
}

// The passes below walk thousands of children that the previous pass has pushed out of
// the cache, so the loads for children ahead are started early, one step of pointers per
// distance: the child itself (its first lines and the first of its subclass's fields),
// what it points to, then what those point to.
constexpr int kPrefetchDistance = 4;

inline void PrefetchChildren(DisplayObject* const* children, int count, int i)
{
	if (i + 3 * kPrefetchDistance < count)
	{
		const char* child = reinterpret_cast<const char*>(children[i + 3 * kPrefetchDistance]);
		__builtin_prefetch(child);
		__builtin_prefetch(child + 64);
		__builtin_prefetch(child + sizeof(DisplayObject));
	}
	if (i + 2 * kPrefetchDistance < count)
	{
		children[i + 2 * kPrefetchDistance]->PrefetchFrameData(0);
	}
	if (i + kPrefetchDistance < count)
	{
		children[i + kPrefetchDistance]->PrefetchFrameData(1);
	}
}

inline void PrefetchChildren(const PtrArray<DisplayObject>& children, int i)
{
	PrefetchChildren(children.ReadAccess(), children.Length(), i);
}

void DrawChild(const DisplayObject& child, Renderer& renderer)
{
	child.WillDraw(renderer);
	child.Draw(renderer);
	child.DidDraw(renderer);
}

// What the serial walk would do with each child of a shared draw: nothing, its own draw, or
// insert one plain quad, in the same state as the child before it or not.
enum : uint8_t
{
	kDrawNothing = 0,
	kDrawSerial = 1,
	kDrawQuad = 2,
	kDrawQuadLikeLast = 3,
};

// Quads in a run are written from this many on; a single one is drawn the serial way.
constexpr int kSharedRunMinimum = 2;

bool SameDrawState(const RenderData& a, const RenderData& b)
{
	return a.fProgram == b.fProgram && a.fFillTexture0 == b.fFillTexture0 && a.fFillTexture1 == b.fFillTexture1 &&
		a.fMaskTexture == b.fMaskTexture && a.fMaskUniform == b.fMaskUniform && a.fUserUniform0 == b.fUserUniform0 &&
		a.fUserUniform1 == b.fUserUniform1 && a.fUserUniform2 == b.fUserUniform2 && a.fUserUniform3 == b.fUserUniform3 &&
		a.fBlendMode == b.fBlendMode && a.fBlendEquation == b.fBlendEquation;
}

// Groups of at least this many children share their update with the scene's workers, in
// blocks of kSharedBlock children.
constexpr int kSharedMinimum = 2048;
constexpr int kSharedBlock = 256;

// One shared update of a group's children. The children that qualify are updated and
// prepared on whichever thread takes their block; the others are marked in serial and
// left to the group's thread, which runs them afterwards in order.
struct SharedUpdate
{
	DisplayObject* const* children;
	const Matrix* stageMatrix;
	const Rect* screenBounds;
	const Display* display;
	uint8_t alpha;
	uint8_t* serial;
	// Where the draw's kinds and the plain quads' vertices go; null when not staged.
	uint8_t* kinds;
	Geometry::CompactVertex* vertices;
	// One child that moved, any of them: its bounds mark is what reaches the ancestors.
	std::atomic<DisplayObject*> moved{nullptr};
};

void UpdateSharedBlock(void* context, int begin, int end)
{
	SharedUpdate& run = *static_cast<SharedUpdate*>(context);
	DisplayObject* moved = nullptr;
	// The block's last plain quad: the one before is another thread's while it is written.
	const RenderData* last = nullptr;
	for (int i = begin; i < end; ++i)
	{
		// Only within the block: the next block's children are being written by another thread.
		PrefetchChildren(run.children, end, i);
		DisplayObject* child = run.children[i];
		const bool own = child->IsProperty(DisplayObject::kIsPlainRect) &&
			static_cast<const RectObject*>(child)->UpdatesOnItsOwn(run.alpha);
		run.serial[i] = own ? 0 : 1;
		if (!own)
		{
			if (run.kinds)
			{
				run.kinds[i] = kDrawSerial;
			}
			last = nullptr;
			continue;
		}
		// Its cumulative alpha is already the group's share; what follows is the serial
		// loop's body for such a child.
		if (child->UpdateTransform(*run.stageMatrix))
		{
			moved = child;
		}
		if (child->ShouldUpdate() && !child->IsProperty(DisplayObject::kSkipsCulling))
		{
			child->UpdateStageBounds();
			child->CullOffscreen(*run.screenBounds);
		}
		if (!child->IsOffscreen())
		{
			child->Prepare(*run.display);
		}
		if (run.kinds)
		{
			// What the serial draw will do with it, and the vertices it will copy. A plain
			// rectangle's draw is ShapeObject's; its WillDraw and DidDraw do nothing.
			const bool drawn = !child->IsOffscreen() && child->ShouldDraw();
			const RenderData* quad = drawn ? static_cast<const ShapeObject*>(child)->GetPlainQuad() : nullptr;
			run.kinds[i] = !drawn ? kDrawNothing : !quad ? kDrawSerial
				: last && SameDrawState(*quad, *last)    ? kDrawQuadLikeLast
														 : kDrawQuad;
			if (quad)
			{
				Renderer::CompactQuad(*quad->fGeometry, run.vertices + 4 * size_t(i));
			}
			last = quad;
		}
	}
	if (moved)
	{
		run.moved.store(moved, std::memory_order_relaxed);
	}
}

// The display whose frame is being updated under a PrepareWithUpdate; null otherwise.
const Display* sPrepareDisplay = nullptr;

struct UpdatingTree
{
	explicit UpdatingTree(int& depth) :
		fDepth(depth)
	{
		++fDepth;
	}
	~UpdatingTree() { --fDepth; }
	int& fDepth;
};

} // namespace

int GroupObject::sUpdateDepth = 0;
uint32_t GroupObject::sDrawFrame = 1;

// A group's children as its last shared update left them for the draw: per child its kind,
// and four vertices for each plain quad. Good for the draw of the frame it was made in.
struct GroupObject::StagedDraw
{
	std::vector<uint8_t> kinds;
	std::vector<Geometry::CompactVertex> vertices;
	uint32_t frame = 0;
	int count = 0;
};

void GroupObject::FrameDrawn()
{
	// Zero stays the mark of no staged draw.
	sDrawFrame = sDrawFrame + 1 ? sDrawFrame + 1 : 1;
}

void GroupObject::ChildrenBoundsChanged()
{
	// The cached local matrix holds the anchor offset it was built with.
	GetTransformRef().Invalidate();
	SetDirty(kStageMatrixFlag);
}

GroupObject::PrepareWithUpdate::PrepareWithUpdate(const Display& display) :
	fSaved(sPrepareDisplay)
{
	sPrepareDisplay = &display;
}

GroupObject::PrepareWithUpdate::~PrepareWithUpdate()
{
	sPrepareDisplay = fSaved;
}

GroupObject::GroupObject(Vyr_Allocator* allocator, StageObject* stage) :
	DisplayObject(allocator),
	fStage(stage),
	fChildren(allocator)
{
	MarkAsGroup();
	SetClassName("GroupObject");
}

GroupObject::~GroupObject()
{
	DeleteChildren();
	delete fStagedDraw;
}

void GroupObject::DeleteChildren()
{
	// Each child's destructor may look up the stage through this group.
	for (int i = 0; i < fChildren.Length(); ++i)
	{
		delete fChildren[i];
		fChildren[i] = nullptr;
	}
	fChildren.Clear();
}

bool GroupObject::UpdateTransform(const Matrix& parentToContent)
{
	fChildrenPrepared = false;
	if (fStagedDraw)
	{
		fStagedDraw->frame = 0;
	}
	UpdatingTree updating(sUpdateDepth);
	bool changed = DisplayObject::UpdateTransform(parentToContent);
	if (!ShouldUpdate())
	{
		return changed;
	}
	const Display* display = sPrepareDisplay;
	bool allPrepared = nullptr != display;
	Rect screenBounds;
	const DisplayObject* owner = IsProperty(kIsRenderedOffscreen) || !GetParent() ? this : GetParent();
	fStage = owner == this ? fStage : static_cast<const GroupObject*>(owner)->GetStagePointer();
	if (fStage)
	{
		const Rect* culling = fStage->GetCullingBounds();
		screenBounds = culling ? *culling : fStage->GetDisplay().GetScreenContentBounds();
	}
	if (display && !changed && fStage && fChildren.Length() >= kSharedMinimum &&
		0 == (GetDirtyFlags() & (kGeometryFlag | kColorFlag)))
	{
		UpdateChildrenShared(*display, screenBounds);
		return changed;
	}
	for (int i = 0; i < fChildren.Length(); ++i)
	{
		PrefetchChildren(fChildren, i);
		allPrepared = UpdateChild(*fChildren[i], changed, display, screenBounds) && allPrepared;
	}
	fChildrenPrepared = allPrepared;
	return changed;
}

bool GroupObject::UpdateChild(DisplayObject& child, bool changed, const Display* display, const Rect& screenBounds)
{
	child.UpdateCumulativeAlpha(GetCumulativeAlpha());
	if (changed)
	{
		child.Invalidate(kGeometryFlag | kStageMatrixFlag);
	}
	const bool prepares = display && child.CanPrepareWithTransform();
	// A child that is not prepared here prepares its own subtree in Prepare too.
	sPrepareDisplay = prepares ? display : nullptr;
	child.UpdateTransform(GetStageMatrix());
	sPrepareDisplay = display;
	if (child.ShouldUpdate() && !child.IsProperty(kSkipsCulling) && child.CanCull())
	{
		child.UpdateStageBounds();
		child.CullOffscreen(screenBounds);
	}
	if (prepares)
	{
		PrepareChild(child, *display);
	}
	return display && prepares;
}

void GroupObject::UpdateChildrenShared(const Display& display, const Rect& screenBounds)
{
	UpdateWorkers& workers = fStage->GetScene().GetUpdateWorkers();
	const int count = fChildren.Length();
	std::vector<uint8_t>& serial = workers.Marks(sUpdateDepth);
	if (serial.size() < size_t(count))
	{
		serial.resize(size_t(count));
	}
	SharedUpdate run;
	run.children = fChildren.ReadAccess();
	run.stageMatrix = &GetStageMatrix();
	run.screenBounds = &screenBounds;
	run.display = &display;
	run.alpha = GetCumulativeAlpha();
	run.serial = serial.data();
	run.kinds = nullptr;
	run.vertices = nullptr;
	// The draw's copy of the plain quads is made here while they are at hand, where helpers
	// share the work; on one or two cores the draw walks the children itself.
	if (workers.HasHelpers())
	{
		if (!fStagedDraw)
		{
			fStagedDraw = new StagedDraw();
		}
		fStagedDraw->kinds.resize(size_t(count));
		fStagedDraw->vertices.resize(4 * size_t(count));
		fStagedDraw->count = count;
		run.kinds = fStagedDraw->kinds.data();
		run.vertices = fStagedDraw->vertices.data();
	}
	// Without a stage the children's invalidations stop at themselves: no thread writes
	// the ancestors' marks or the scene's. One moved child's mark made again with the
	// stage back makes both, as the first moved child would have.
	StageObject* stage = fStage;
	fStage = nullptr;
	workers.Run(count, kSharedBlock, UpdateSharedBlock, &run);
	fStage = stage;
	if (DisplayObject* moved = run.moved.load(std::memory_order_relaxed))
	{
		moved->Invalidate(kStageBoundsFlag);
	}
	bool allPrepared = true;
	for (int i = 0; i < count && i < fChildren.Length(); ++i)
	{
		if (serial[size_t(i)])
		{
			allPrepared = UpdateChild(*fChildren[i], false, &display, screenBounds) && allPrepared;
		}
	}
	fChildrenPrepared = allPrepared;
	if (run.kinds)
	{
		fStagedDraw->frame = sDrawFrame;
	}
}

// What Prepare does for each child, with this group's pending geometry and colour.
void GroupObject::PrepareChild(DisplayObject& child, const Display& display)
{
	if (child.IsOffscreen())
	{
		return;
	}
	if (uint16_t bits = GetDirtyFlags() & (kGeometryFlag | kColorFlag))
	{
		child.Invalidate(bits);
	}
	child.Prepare(display);
}

void GroupObject::Prepare(const Display& display)
{
	UpdatingTree updating(sUpdateDepth);
	DisplayObject::Prepare(display);
	if (!ShouldUpdate())
	{
		fChildrenPrepared = false;
		// Neither this group's matrix nor its children were brought up to date: the bits stay
		// until it is shown again, or it would be drawn with the matrix it had when hidden.
		return;
	}
	if (!fChildrenPrepared)
	{
		if (fStagedDraw && 0 != (GetDirtyFlags() & (kGeometryFlag | kColorFlag)))
		{
			// The children change after the update staged them.
			fStagedDraw->frame = 0;
		}
		for (int i = 0; i < fChildren.Length(); ++i)
		{
			PrefetchChildren(fChildren, i);
			PrepareChild(*fChildren[i], display);
		}
	}
	fChildrenPrepared = false;
	ClearDirty(uint16_t(~0xFE80u));
}

void GroupObject::Draw(Renderer& renderer) const
{
	if (!ShouldDraw())
	{
		return;
	}
	BitmapMask* mask = GetMask();
	if (mask)
	{
		renderer.PushMask(mask->GetTexture(), GetMaskUniform());
	}
	if (!DrawChildrenShared(renderer))
	{
		for (int i = 0; i < fChildren.Length(); ++i)
		{
			PrefetchChildren(fChildren, i);
			const DisplayObject* child = fChildren[i];
			if (!child->IsOffscreen())
			{
				DrawChild(*child, renderer);
			}
		}
	}
	if (mask)
	{
		renderer.PopMask();
	}
}

bool GroupObject::DrawChildrenShared(Renderer& renderer) const
{
	StagedDraw* staged = fStagedDraw;
	const int count = fChildren.Length();
	// sDrawFrame is never 0, the frame of a spent staging.
	if (!staged || staged->frame != sDrawFrame || staged->count != count)
	{
		return false;
	}
	staged->frame = 0;
	const uint8_t* kinds = staged->kinds.data();
	const Geometry::CompactVertex* vertices = staged->vertices.data();
	DisplayObject* const* children = fChildren.ReadAccess();
	for (int i = 0; i < count;)
	{
		const uint8_t kind = kinds[i];
		if (kDrawNothing == kind)
		{
			++i;
			continue;
		}
		if (kDrawSerial == kind)
		{
			// Updated after the shared part, so culled only now.
			if (!children[i]->IsOffscreen())
			{
				DrawChild(*children[i], renderer);
			}
			++i;
			continue;
		}
		int end = i + 1;
		while (end < count && kDrawQuadLikeLast == kinds[end])
		{
			++end;
		}
		for (int next = i; next < end;)
		{
			Renderer::QuadSlots slots;
			// The pending draw takes the quads when it has their state; where it does not, or
			// where it ends (its indices, the batch), one quad drawn the serial way starts the next.
			const unsigned booked = end - next >= kSharedRunMinimum ? renderer.ReserveQuads(static_cast<const ShapeObject*>(children[next])->GetFillData(), unsigned(end - next), slots) : 0;
			if (0 == booked)
			{
				DrawChild(*children[next++], renderer);
				continue;
			}
			Renderer::WriteQuads(slots, 0, booked, vertices + 4 * size_t(next));
			next += int(booked);
		}
		i = end;
	}
	return true;
}

void GroupObject::GetSelfBounds(Rect& rect) const
{
	rect.SetEmpty();
	for (int i = 0; i < fChildren.Length(); ++i)
	{
		const DisplayObject* child = fChildren[i];
		Rect bounds;
		child->GetSelfBounds(bounds);
		float dx = 0;
		float dy = 0;
		if (child->GetTrimmedFrameOffset(dx, dy, false))
		{
			bounds.Translate(dx, dy);
		}
		child->GetLocalMatrix().TransformBounds(bounds);
		rect.Union(bounds);
	}
}

void GroupObject::DidInsert(bool isNewChild)
{
	if (isNewChild)
	{
		Invalidate(kStageBoundsFlag);
	}
	else
	{
		InvalidateDisplay();
	}
}

void GroupObject::DidRemove()
{
	Invalidate(kStageBoundsFlag);
}

bool GroupObject::Insert(int index, DisplayObject* child, bool resetTransform)
{
	if (!child || child == this)
	{
		return false;
	}
	GroupObject* childGroup = child->AsGroupObject();
	if (childGroup && static_cast<DisplayObject*>(childGroup->GetStagePointer()) == child)
	{
		return false;
	}
	if (child->IsProperty(kIsBeingReleased))
	{
		Vyr_Log("WARNING: a display object cannot be inserted while it is being finalized\n");
		return false;
	}
	// A group cannot go inside itself or its own descendants.
	for (const DisplayObject* ancestor = this; ancestor; ancestor = ancestor->GetParent())
	{
		if (ancestor == child)
		{
			Vyr_Log("WARNING: a group cannot be inserted into itself or one of its descendants\n");
			return false;
		}
	}
	GroupObject* oldParent = child->IsProperty(kIsRenderedOffscreen) ? nullptr : child->GetParent();
	// An offscreen root already in this group is only moved: a second entry would delete it twice.
	// Any other object without a parent is in no list, so the search is left out for it.
	if (!oldParent && child->IsProperty(kIsRenderedOffscreen) && Find(child) >= 0)
	{
		oldParent = this;
	}
	int count = fChildren.Length();
	int target = (index < 0 || index > count) ? count : index;
	if (oldParent != this)
	{
		if (resetTransform)
		{
			Transform reset;
			reset.SetReferencePosition(child->GetTransform().IsReferencePosition());
			child->SetTransform(reset);
		}
		if (oldParent)
		{
			int found = oldParent->Find(child);
			if (found >= 0)
			{
				oldParent->fChildren.Remove(found, 1, false);
			}
			child->SetParent(nullptr);
			oldParent->DidRemove();
		}
		child->SetParent(this);
		fChildren.Insert(target, child);
		DidInsert(true);
		return true;
	}
	int current = Find(child);
	if (current == target)
	{
		return true;
	}
	fChildren.Remove(current, 1, false);
	fChildren.Insert(current < target ? target - 1 : target, child);
	DidInsert(false);
	return true;
}

DisplayObject* GroupObject::Remove(int index)
{
	if (index < 0 || index >= fChildren.Length())
	{
		return nullptr;
	}
	DisplayObject* child = fChildren[index];
	fChildren.Remove(index, 1, false);
	child->SetParent(nullptr);
	DidRemove();
	return child;
}

int GroupObject::Find(const DisplayObject* child) const
{
	for (int i = 0; i < fChildren.Length(); ++i)
	{
		if (fChildren[i] == child)
		{
			return i;
		}
	}
	return -1;
}

void GroupObject::ReleaseChildren(lua_State* L, Scene& scene)
{
	while (fChildren.Length() > 0)
	{
		// Marked before any listener runs: a "finalize" listener may change the list or
		// try to put the object back into the display list, which is refused while marked.
		int last = fChildren.Length() - 1;
		DisplayObject* child = fChildren[last];
		MarkReleased(*child);
		FinalizeTree(L, *child, scene);
		int index = Find(child);
		if (index >= 0)
		{
			fChildren.Remove(index, 1, false);
		}
		delete child;
		DidRemove();
	}
}

void GroupObject::ReleaseChild(int index)
{
	if (index < 0 || index >= fChildren.Length())
	{
		return;
	}
	fChildren.Remove(index, 1, true);
	DidRemove();
}

void GroupObject::FinalizeChildren(lua_State* L)
{
	for (int i = fChildren.Length() - 1; i >= 0; --i)
	{
		if (i >= fChildren.Length())
		{
			continue;
		}
		DisplayObject* child = fChildren[i];
		if (GroupObject* group = child->AsGroupObject())
		{
			group->FinalizeChildren(L);
		}
		child->Finalize(L);
	}
}

} // namespace Vyr
