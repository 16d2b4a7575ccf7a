/*
 * Passes Lua property reads and writes on a display object through to its physics body, answering
 * 0 or false when there is no body or key, and unlinks a non-stage owner from the body on
 * destruction.
 */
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
	// A group is the stage when its stage pointer leads back to itself; null or another object
	// means it is not.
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

int DisplayObjectExtensions::ValueForKey(lua_State* L, const LuaProxyOwner&, const char* key) const
{
	return fBody && key ? fBody->ValueForKey(L, fOwner, key) : 0;
}

bool DisplayObjectExtensions::SetValueForKey(lua_State* L, LuaProxyOwner&, const char* key, int valueIndex) const
{
	return fBody && key && fBody->SetValueForKey(L, fOwner, key, valueIndex);
}

} // namespace Vyr
