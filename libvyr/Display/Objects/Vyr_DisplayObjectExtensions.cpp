#include "Display/Objects/Vyr_DisplayObjectExtensions.h"

#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Physics/Vyr_PhysicsBody.h"

namespace Vyr
{

namespace
{

bool IsStage(const DisplayObject& object)
{
	const GroupObject* group = object.AsGroupObject();
	return group && static_cast<const DisplayObject*>(group->GetStagePointer()) == &object;
}

} // namespace

DisplayObjectExtensions::DisplayObjectExtensions(DisplayObject& owner) :
	fOwner(owner),
	fBody(nullptr),
	fOwnerIsStage(IsStage(owner))
{
}

DisplayObjectExtensions::~DisplayObjectExtensions()
{
	if (fBody && !fOwnerIsStage)
	{
		fBody->ClearDisplayObject();
	}
}

} // namespace Vyr
