// Vyr::StageObject: the group at the root of one of the scene's trees. It answers the
// content rectangle as its bounds and holds the touch focus of the tree.
#pragma once

#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Scene/Vyr_Scene.h"

#include "Core/Vyr_Array.h"

namespace Vyr
{

class StageObject : public GroupObject
{
public:
	StageObject(Vyr_Allocator* allocator, Scene& scene);
	~StageObject() override;

	void GetSelfBounds(Rect& rect) const override;
	bool ShouldOffsetWithAnchor() const override;
	void SetV1Compatibility(bool on) override;
	const LuaProxyVTable& GetProxyVTable() const override;

	// Inline: every property write ends here.
	void InvalidateDisplay() { fScene.Invalidate(); }
	bool IsCurrentStage() const;

	// The object that receives every touch while set.
	DisplayObject* GetFocus() const { return fFocus; }
	void SetFocus(DisplayObject* object) { fFocus = object; }
	// Per-touch focus: the object holding the focus of touch id, if any.
	void SetFocus(DisplayObject* object, const void* id);
	DisplayObject* GetFocus(const void* id);

	const Rect* GetCullingBounds() const { return fCullingBounds; }
	void SetCullingBounds(const Rect* bounds) { fCullingBounds = bounds; }

	Scene& GetScene() const { return fScene; }
	Display& GetDisplay() const { return fDisplay; }

private:
	Scene& fScene;
	Display& fDisplay;
	DisplayObject* fFocus;
	Array<DisplayObject*> fFocusList;
	const Rect* fCullingBounds;
};

} // namespace Vyr
