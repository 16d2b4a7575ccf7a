// A game whose main chunk requires "physics", with ways to reach the kit's bodies of its
// display objects.
#pragma once

#include "GameFixture.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Objects/Vyr_DisplayObjectExtensions.h"
#include "Physics/Vyr_PhysicsBodyAdapter.h"
#include "Physics/Vyr_PhysicsKit.h"
#include "Physics/Vyr_PhysicsWorld.h"

#include <box2d/box2d.h>

#include <gtest/gtest.h>

#include <string>

namespace VyrTest
{

class PhysicsGame : public Game
{
public:
	explicit PhysicsGame(const std::string& main) :
		Game({{"main.lua", "physics = require('physics')\n" + main}})
	{
	}

	Vyr::PhysicsWorld& world() const { return runtime->GetPhysicsWorld(); }

	// The global through tostring, so that booleans read "true" and "false".
	std::string Global(const char* name)
	{
		return Eval(std::string("result = tostring(") + name + ")");
	}

	// The display object held by the global; null when there is none.
	Vyr::DisplayObject* Object(const char* global) const
	{
		lua_getglobal(L(), global);
		Vyr::DisplayObject* object = Vyr::LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L(), -1);
		lua_pop(L(), 1);
		return object;
	}

	// The kit's body of the object held by the global; null without one.
	b2Body* Body(const char* global) const
	{
		Vyr::DisplayObject* object = Object(global);
		Vyr::DisplayObjectExtensions* record = object ? object->GetExtensions() : nullptr;
		return record ? &static_cast<Vyr::PhysicsBody*>(record->GetBody())->GetBody() : nullptr;
	}

	int CountBodies() const
	{
		return world().GetWorld() ? world().GetWorld()->GetBodyCount() : 0;
	}
};

} // namespace VyrTest
