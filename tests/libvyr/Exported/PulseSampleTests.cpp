// The pulse sample's plug-in, linked in: its circle swells and shrinks as it is drawn,
// and a tap counts only inside the circle as it is drawn at that moment.

#include "ExtensionObjectsFixture.h"

#include "Display/Scene/Vyr_HitEvent.h"

extern "C" int luaopen_pulse(lua_State* L);

namespace
{

TEST(PulseSample, TapsCountOnlyInsideTheCircleAsItIsDrawn)
{
	VyrTest::ObjectsGame game;
	lua_State* L = game.L();
	lua_getglobal(L, "package");
	lua_getfield(L, -1, "preload");
	lua_pushcfunction(L, luaopen_pulse);
	lua_setfield(L, -2, "pulse");
	lua_pop(L, 2);
	ASSERT_EQ("", game.Run("circle = require('pulse').newCircle(160, 240, 80)\n"
						   "taps = 0\n"
						   "circle:addEventListener('tap', function() taps = taps + 1 return true end)"));
	// A quarter of a pulse: the circle is at its largest, 96.
	for (int frame = 0; frame < 8; ++frame)
	{
		(*game.game.runtime)();
	}
	const Vyr::DisplayObject* circle = game.Object("circle");
	EXPECT_GT(circle->GetGeometricProperty(Vyr::DisplayObject::kScaleX), 1.15f);
	game.game.runtime->DispatchEvent(Vyr::TapEvent(1, 160 + 90, 240));
	game.game.runtime->DispatchEvent(Vyr::TapEvent(1, 160, 240 + 100));
	EXPECT_EQ("", game.Run("assert(taps == 1, taps)"));
	// Three quarters: at its smallest, 64.
	for (int frame = 0; frame < 15; ++frame)
	{
		(*game.game.runtime)();
	}
	EXPECT_LT(circle->GetGeometricProperty(Vyr::DisplayObject::kScaleX), 0.85f);
	game.game.runtime->DispatchEvent(Vyr::TapEvent(1, 160 + 75, 240));
	game.game.runtime->DispatchEvent(Vyr::TapEvent(1, 160 - 50, 240 + 20));
	EXPECT_EQ("", game.Run("assert(taps == 2, taps)"));
	// Removed, it lets its listener go.
	EXPECT_EQ("", game.Run("circle:removeSelf() circle = nil"));
	(*game.game.runtime)();
	(*game.game.runtime)();
}

} // namespace
