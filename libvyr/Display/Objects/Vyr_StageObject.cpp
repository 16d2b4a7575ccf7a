/*
 * Ties a root group to its scene and display and keeps the per-touch focus. A focus lives in two
 * places, the list here and the id stored in the object, and SetFocus changes both together.
 * GetFocus trusts the object's id and drops listed objects whose id has become null.
 */
#include "Display/Objects/Vyr_StageObject.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_Scene.h"

namespace Vyr
{

StageObject::StageObject(Vyr_Allocator* allocator, Scene& scene) :
	GroupObject(allocator, nullptr),
	fScene(scene),
	fDisplay(scene.GetDisplay()),
	fFocus(nullptr),
	fFocusList(allocator),
	fCullingBounds(nullptr)
{
	SetStagePointer(this);
	SetClassName("StageObject");
}

StageObject::~StageObject()
{
	// The focus pointers go first, so none is left pointing at a child while the children are
	// deleted.
	fFocusList.Clear();
	fFocus = nullptr;
	DeleteChildren();
}

void StageObject::GetSelfBounds(Rect& rect) const
{
	fDisplay.GetContentRect(rect);
}

bool StageObject::ShouldOffsetWithAnchor() const
{
	return IsProperty(kIsV1Compatibility) || GroupObject::ShouldOffsetWithAnchor();
}

void StageObject::SetV1Compatibility(bool on)
{
	GroupObject::SetV1Compatibility(on);
	if (on)
	{
		SetAnchorX(0);
		SetAnchorY(0);
	}
}

bool StageObject::IsCurrentStage() const
{
	return &fScene.GetCurrentStage() == this;
}

// An object with an id takes the focus or changes its id, without a second entry. An object
// without an id, or an id without an object, releases it.
void StageObject::SetFocus(DisplayObject* object, const void* id)
{
	for (int i = 0; i < fFocusList.Length(); ++i)
	{
		DisplayObject* entry = fFocusList[i];
		if (object && entry == object)
		{
			if (id)
			{
				entry->SetFocusId(id);
			}
			else
			{
				fFocusList.Remove(i, 1);
				entry->SetFocusId(nullptr);
			}
			return;
		}
		if (!object && id && entry->GetFocusId() == id)
		{
			fFocusList.Remove(i, 1);
			entry->SetFocusId(nullptr);
			return;
		}
	}
	if (object && id)
	{
		fFocusList.Append(object);
		object->SetFocusId(id);
	}
}

DisplayObject* StageObject::GetFocus(const void* id)
{
	if (!id)
	{
		return nullptr;
	}
	DisplayObject* found = nullptr;
	for (int i = 0; i < fFocusList.Length();)
	{
		DisplayObject* entry = fFocusList[i];
		if (!entry->GetFocusId())
		{
			fFocusList.Remove(i, 1);
			continue;
		}
		if (!found && entry->GetFocusId() == id)
		{
			found = entry;
		}
		// Advances just when nothing was removed, since a removal moves the next entry into slot
		// i.
		++i;
	}
	return found;
}

} // namespace Vyr
