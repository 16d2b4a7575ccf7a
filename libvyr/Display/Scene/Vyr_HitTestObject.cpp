/*
 * Keeps an owning tree of hit records whose constructor marks the target object and whose
 * destructor frees the children and clears the mark, so targets must outlive their records.
 */
#include "Display/Scene/Vyr_HitTestObject.h"

#include "Display/Objects/Vyr_DisplayObject.h"

namespace Vyr
{

HitTestObject::HitTestObject(DisplayObject& target, HitTestObject* parent) :
	fTarget(target),
	fParent(parent),
	fFirstChild(nullptr),
	fNextSibling(nullptr),
	fNumChildren(0)
{
	target.SetProperty(DisplayObject::kIsInHitList, true);
}

HitTestObject::~HitTestObject()
{
	HitTestObject* child = fFirstChild;
	while (child)
	{
		// Read first, since the delete frees the link.
		HitTestObject* next = child->fNextSibling;
		delete child;
		child = next;
	}
	fTarget.SetProperty(DisplayObject::kIsInHitList, false);
}

void HitTestObject::Prepend(HitTestObject* child)
{
	child->fNextSibling = fFirstChild;
	fFirstChild = child;
	++fNumChildren;
}

} // namespace Vyr
