// Vyr::GroupObject: a display object that owns an ordered list of children, drawn
// first to last, and forwards the frame's update, preparation and drawing to them.
#pragma once

#include "Display/Objects/Vyr_DisplayObject.h"

#include "Core/Vyr_PtrArray.h"

namespace Vyr
{

class Scene;

class GroupObject : public DisplayObject
{
public:
	GroupObject(Vyr_Allocator* allocator, StageObject* stage);
	~GroupObject() override;

	bool UpdateTransform(const Matrix& parentToContent) override;
	void Prepare(const Display& display) override;
	void Draw(Renderer& renderer) const override;
	void GetSelfBounds(Rect& rect) const override;
	bool HitTest(float, float) override { return true; }
	bool CanCull() const override { return false; }
	GroupObject* AsGroupObject() override { return this; }
	const LuaProxyVTable& GetProxyVTable() const override;
	const GroupObject* AsGroupObject() const override { return this; }
	bool ShouldOffsetWithAnchor() const override { return IsProperty(kIsAnchorChildren); }
	bool CanPrepareWithTransform() const override { return true; }

	// While one lives, a group's transform update also prepares each child that allows it
	// right after updating it, and the group's Prepare then has nothing left to do: the
	// frame walks the children once instead of twice. The scene makes one around its
	// update of the stage, which its Prepare follows at once; updates made elsewhere (hit
	// tests, snapshots' own groups) leave preparing to Prepare.
	class PrepareWithUpdate
	{
	public:
		explicit PrepareWithUpdate(const Display& display);
		~PrepareWithUpdate();
		PrepareWithUpdate(const PrepareWithUpdate&) = delete;
		PrepareWithUpdate& operator=(const PrepareWithUpdate&) = delete;

	private:
		const Display* fSaved;
	};

	virtual void DidInsert(bool isNewChild);
	virtual void DidRemove();

	// Moves the child here (index < 0 or past the end appends); false when refused.
	bool Insert(int index, DisplayObject* child, bool resetTransform);
	// Takes the child out without deleting it; null for a bad index.
	DisplayObject* Remove(int index);
	int Find(const DisplayObject* child) const;
	// Finalizes and deletes every child, last first; each object first loses the focus it
	// holds on any of the scene's stages.
	void ReleaseChildren(lua_State* L, Scene& scene);
	void ReleaseChild(int index);
	void FinalizeChildren(lua_State* L);

	int NumChildren() const { return fChildren.Length(); }
	DisplayObject& ChildAt(int index) const { return *fChildren[index]; }

	StageObject* GetStagePointer() const { return fStage; }

	// A group anchored on its children is placed again when what it holds moves or grows;
	// the frame's own update and preparation, which move nothing within a group, do not count.
	// The property first: it is on the line every write reads, the switch on a line of its own.
	bool IsAnchoredOnChildren() const { return IsProperty(kIsAnchorChildren) && fAnchorFollowsChildren; }
	void ChildrenBoundsChanged();
	static bool IsUpdatingTree() { return sUpdateDepth > 0; }
	// The frame's draw is done: what its update staged for drawing is spent.
	static void FrameDrawn();
	void SetStagePointer(StageObject* stage) { fStage = stage; }

protected:
	// Deletes the children while the subclass is still whole.
	void DeleteChildren();
	// Containers anchor on their own box.
	void SetAnchorFollowsChildren(bool on) { fAnchorFollowsChildren = on; }

private:
	void PrepareChild(DisplayObject& child, const Display& display);
	// One step of the update's walk for a child; true when the child was prepared as well.
	bool UpdateChild(DisplayObject& child, bool changed, const Display* display, const Rect& screenBounds);
	// The walk of a group of many children, on the scene's workers where children qualify.
	void UpdateChildrenShared(const Display& display, const Rect& screenBounds);
	// The draw of a group whose shared update this frame staged its plain quads: runs of them
	// are copied into the pending draw at once. False when it is left to the serial walk.
	bool DrawChildrenShared(Renderer& renderer) const;

private:
	StageObject* fStage;
	PtrArray<DisplayObject> fChildren;
	// Set by a transform update that prepared every child; Prepare takes it.
	bool fChildrenPrepared = false;
	bool fAnchorFollowsChildren = true;
	struct StagedDraw;
	StagedDraw* fStagedDraw = nullptr;
	static int sUpdateDepth;
	static uint32_t sDrawFrame;
};

} // namespace Vyr
