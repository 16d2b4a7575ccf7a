// Vyr::DisplayObjectExtensions: the physics record of a display object, made on first use
// and owned by the object; it links the object to its simulation body, and is the extension
// property table of the object's Lua proxy while it exists.
#pragma once

#include "Lua/Vyr_LuaProxyVTable.h"

namespace Vyr
{

class DisplayObject;
class MPhysicsBody;

class DisplayObjectExtensions final : public LuaProxyVTable
{
public:
	explicit DisplayObjectExtensions(DisplayObject& owner);
	// The body lets go of the object, unless the object is a stage.
	~DisplayObjectExtensions();

	DisplayObjectExtensions(const DisplayObjectExtensions&) = delete;
	DisplayObjectExtensions& operator=(const DisplayObjectExtensions&) = delete;

	DisplayObject& GetOwner() const { return fOwner; }
	// Not owned: the simulation world owns its bodies.
	MPhysicsBody* GetBody() const { return fBody; }
	void SetBody(MPhysicsBody* body) { fBody = body; }

	// The body answers its own keys; without a body there are none.
	int ValueForKey(lua_State* L, const LuaProxyOwner&, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner&, const char* key, int valueIndex) const override;
	const LuaProxyVTable& Parent() const override { return *this; }

private:
	DisplayObject& fOwner;
	MPhysicsBody* fBody;
	// Known at creation: the owner's type cannot be asked while it is being destroyed.
	bool fOwnerIsStage;
};

} // namespace Vyr
