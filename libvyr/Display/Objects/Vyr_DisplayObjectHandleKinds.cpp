/*
 * Builds each handle kind once, on first request, so its address can be kept and compared; the
 * group kind is created with the display object kind as its parent.
 */
#include "Display/Objects/Vyr_DisplayObjectHandleKinds.h"

#include "Display/Objects/Vyr_DisplayObject.h"

namespace Vyr
{

namespace
{

const HandleKind* RefineDisplayObject(const void* object)
{
	const DisplayObject* displayObject = static_cast<const DisplayObject*>(object);
	// Null, and objects that are not groups, give no refinement.
	return displayObject && displayObject->AsGroupObject() ? GetGroupObjectHandleKind() : nullptr;
}

} // namespace

const HandleKind* GetDisplayObjectHandleKind()
{
	static const HandleKind sKind("DisplayObject", &RefineDisplayObject);
	return &sKind;
}

const HandleKind* GetGroupObjectHandleKind()
{
	static const HandleKind sKind("GroupObject", nullptr, GetDisplayObjectHandleKind());
	return &sKind;
}

} // namespace Vyr
