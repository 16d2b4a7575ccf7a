// Contacts go to the first body's object, then the second's, then Runtime, each table
// naming the other object; sprite phases go only to sprites that listen for them.

#include "DisplayFixture.h"

#include "Display/Objects/Vyr_GroupObject.h"
#include "Lua/Vyr_LuaProxy.h"
#include "ShapeFixture.h"
#include "Display/Scene/Vyr_ContactEvent.h"
#include "Display/Scene/Vyr_SpriteEvent.h"

#include <string>

namespace
{

using Vyr::DisplayObject;
using Vyr::ShapeObject;

// Keeps one line of text per delivery in the global heard. Missing fields print as "-", so a line
// also shows which fields an event does not carry. The globals one and two are looked up when an
// event is recorded, so the script can run before the shapes exist.
const char* const kRecorder = R"(
	heard = {}
	local function describe(value)
		if value == nil then return "-" end
		if value == one then return "one" end
		if value == two then return "two" end
		return tostring(value)
	end
	function record(tag, event)
		heard[#heard + 1] = table.concat({ tag, event.name, describe(event.phase), "other=" .. describe(event.other),
			"self=" .. describe(event.selfElement), "otherElement=" .. describe(event.otherElement),
			"object1=" .. describe(event.object1), "object2=" .. describe(event.object2),
			"element1=" .. describe(event.element1), "element2=" .. describe(event.element2),
			"x=" .. describe(event.x), "target=" .. describe(event.target) }, " ")
	end
	Runtime:addEventListener("collision", function(event) record("Runtime", event) end)
	Runtime:addEventListener("postCollision", function(event)
		record("Runtime", event)
		heard[#heard + 1] = "force=" .. event.force .. " friction=" .. event.friction
	end)
)";

// Owns a game with two shapes, known to Lua as one and two, and the recording script. Tests choose
// how each shape answers, dispatch an event from C++ and compare the text that Lua recorded.
class Contact : public ::testing::Test
{
protected:
	Contact() :
		game("")
	{
		Run(kRecorder);
		first = Shape("one");
		second = Shape("two");
	}

	void Run(const std::string& code)
	{
		// On failure Lua leaves the error message on top of the stack, which is what the assertion
		// prints. A fatal assertion needs a function returning void, so this cannot return the
		// result.
		ASSERT_EQ(0, luaL_dostring(game.L(), code.c_str())) << lua_tostring(game.L(), -1);
	}

	// A shape on the stage whose table is the global of that name.
	ShapeObject* Shape(const char* name)
	{
		lua_State* L = game.L();
		auto* shape = new VyrTest::FilledRect(game.allocator(), 10, 10);
		game.stage().Insert(-1, shape, false);
		// The proxy has to exist before its table can be pushed on the next line.
		shape->InitProxy(L);
		shape->GetProxy()->PushTable(L);
		// Pops the table again, leaving the Lua stack as it was.
		lua_setglobal(L, name);
		return shape;
	}

	// Each object's dispatchEvent records the delivery and gives the answer; the object
	// listens for the contact events, as only listening objects are asked.
	void Answer(const char* name, const char* answer)
	{
		Listen(name);
		// Replaces the method on this object's own table, so the delivery is recorded there
		// instead of reaching the listeners. The answer is pasted in as Lua source, such as "true"
		// or "nil".
		Run(std::string(name) + ".dispatchEvent = function(self, event) record('" + name + "', event) return " + answer + " end");
	}

	void Listen(const char* name)
	{
		for (const char* event : {"collision", "preCollision", "postCollision"})
		{
			// The listener does nothing; registering it is what marks the object as interested in
			// the event.
			Run(std::string(name) + ":addEventListener('" + event + "', function() end)");
		}
	}

	std::string Heard()
	{
		// Empties the record as well, so each call returns only what was heard since the previous
		// one.
		Run("heardText = table.concat(heard, '\\n'); heard = {}");
		lua_getglobal(game.L(), "heardText");
		// Copied before the pop, because the characters belong to Lua.
		std::string text = lua_tostring(game.L(), -1);
		lua_pop(game.L(), 1);
		return text;
	}

	VyrTest::DisplayGame game;
	ShapeObject* first = nullptr;
	ShapeObject* second = nullptr;
};

TEST_F(Contact, HandledByTheFirstObjectGoesNoFurther)
{
	Answer("one", "true");
	Answer("two", "true");
	// The position is 3, 4 and the elements are 1 for the first object and 2 for the second.
	game.runtime->DispatchEvent(Vyr::CollisionEvent(first, second, 3, 4, 1, 2, "began"));
	EXPECT_EQ("one collision began other=two self=1 otherElement=2 object1=- object2=- element1=- element2=- x=3 "
			  "target=one",
		Heard());
}

TEST_F(Contact, UnhandledGoesToTheSecondObjectThenToRuntime)
{
	Answer("one", "false");
	// A nil answer counts as unhandled, just like false, so the event travels on to Runtime.
	Answer("two", "nil");
	game.runtime->DispatchEvent(Vyr::CollisionEvent(first, second, 3, 4, 1, 2, "ended"));
	// Each object sees the contact from its own side, so self and other swap between the first two
	// lines. Runtime is neither party and gets numbered objects and elements instead, without a
	// target.
	EXPECT_EQ("one collision ended other=two self=1 otherElement=2 object1=- object2=- element1=- element2=- x=3 "
			  "target=one\n"
			  "two collision ended other=one self=2 otherElement=1 object1=- object2=- element1=- element2=- x=3 "
			  "target=two\n"
			  "Runtime collision ended other=- self=- otherElement=- object1=one object2=two element1=1 element2=2 "
			  "x=3 target=-",
		Heard());
}

TEST_F(Contact, AListenerErrorCountsAsHandled)
{
	// Without this the failing dispatchEvent would be passed over and the error never raised.
	Listen("one");
	Run("one.dispatchEvent = function() error('contact listener fails') end");
	Answer("two", "true");
	game.runtime->DispatchEvent(Vyr::PreCollisionEvent(first, second, 0, 0, 0, 0));
	// The second object would have recorded a delivery, so the empty text shows that the error
	// stopped the event.
	EXPECT_EQ("", Heard());
	EXPECT_EQ(1, game.CountLogLines("contact listener fails"));
}

TEST_F(Contact, ObjectsThatDoNotListenForTheEventArePassedOver)
{
	// "one" would record a delivery, but listens for nothing; "two" listens for "collision"
	// only, then for nothing.
	Run("one.dispatchEvent = function(self, event) record('one', event) return true end");
	// The listener returns nothing, so the collision below goes on to Runtime after being
	// recorded.
	Run("two:addEventListener('collision', function(event) record('two', event) end)");
	// Neither object listens for this event, so it adds no line to the text checked below.
	game.runtime->DispatchEvent(Vyr::PreCollisionEvent(first, second, 0, 0, 0, 0));
	game.runtime->DispatchEvent(Vyr::CollisionEvent(first, second, 3, 4, 1, 2, "began"));
	EXPECT_EQ("two collision began other=one self=2 otherElement=1 object1=- object2=- element1=- element2=- x=3 "
			  "target=two\n"
			  "Runtime collision began other=- self=- otherElement=- object1=one object2=two element1=1 element2=2 "
			  "x=3 target=-",
		Heard());
	// The listener is an anonymous function, so it has to be fetched from the object's own list
	// before it can be removed.
	Run("for _, f in ipairs(two._functionListeners.collision) do two:removeEventListener('collision', f) end");
	game.runtime->DispatchEvent(Vyr::CollisionEvent(first, second, 3, 4, 1, 2, "ended"));
	EXPECT_EQ("Runtime collision ended other=- self=- otherElement=- object1=one object2=two element1=1 element2=2 "
			  "x=3 target=-",
		Heard());
}

TEST_F(Contact, PostCollisionCarriesForceAndFriction)
{
	Answer("one", "false");
	Answer("two", "false");
	game.runtime->DispatchEvent(Vyr::PostCollisionEvent(first, second, 1, 1, 0, 3, 2.5f, 0.5f));
	// Kept in a variable because reading the record clears it and two searches follow.
	std::string heard = Heard();
	// The phase prints as "-": this event has none.
	EXPECT_NE(std::string::npos, heard.find("Runtime postCollision - other=- self=- otherElement=- object1=one"));
	EXPECT_NE(std::string::npos, heard.find("force=2.5 friction=0.5"));
}

TEST_F(Contact, SpritePhasesReachOnlyListeningSprites)
{
	Answer("one", "false");
	// The shape answers contact events at this point, but that does not make it a sprite listener.
	game.runtime->DispatchEvent(Vyr::SpriteEvent(*first, Vyr::SpriteEvent::kLoop));
	EXPECT_EQ("", Heard());
	// Sets the flag directly, without registering a Lua function; the overridden dispatchEvent
	// then records the phase.
	first->SetHasListener(DisplayObject::kSpriteListener, true);
	game.runtime->DispatchEvent(Vyr::SpriteEvent(*first, Vyr::SpriteEvent::kLoop));
	EXPECT_EQ("one sprite loop other=- self=- otherElement=- object1=- object2=- element1=- element2=- x=- target=one",
		Heard());
}

} // namespace
