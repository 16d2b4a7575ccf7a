// Number writes and reads of display objects take a short way past the proxy's metamethod
// calls; a call hook sends every access the ordinary way. Both ways must leave the same
// object behind and read the same from it.

#include "DisplayFixture.h"

#include <cstring>

namespace
{

TEST(NumberWrites, LeaveTheSameObjectAndReadTheSameAsTheOrdinaryWay)
{
	VyrTest::DisplayGame game("application = { content = { width = 320, height = 480 } }");
	ASSERT_EQ(0, game.loadResult);
	lua_State* L = game.L();
	// Each pair of a kind and a key gets two fresh objects, and the seven values are written to
	// them in turn, so every write starts from the state the previous one left. The count hook is
	// set only around the ordinary accesses, which is what sends those and no others past the
	// short way. That makes 3 kinds x 16 keys x 7 values = 336 double writes, each followed by 20
	// properties read three ways. NaN is compared as text because it never equals itself.
	const char* code = R"(
		local makers = {
			rect = function() return display.newRect(10, 20, 30, 40) end,
			group = function() local g = display.newGroup() display.newRect(g, 0, 0, 8, 6) return g end,
			text = function() return display.newText("ab", 5, 5, native.systemFont, 12) end,
		}
		local keys = { "x", "y", "rotation", "alpha", "xScale", "yScale", "anchorX", "anchorY", "width",
			"height", "xOrigin", "yOrigin", "maskX", "maskY", "maskScaleX", "maskRotation" }
		local reads = { "x", "y", "rotation", "alpha", "xScale", "yScale", "anchorX", "anchorY", "width",
			"height", "contentWidth", "contentHeight", "xOrigin", "yOrigin", "maskX", "maskY", "maskScaleX",
			"maskRotation", "size", "_lastChange" }
		local values = { 12.5, -3, 0, 1, 2, 0 / 0, 1e9 }
		local function text(v) return v ~= v and "nan" or tostring(v) end
		local hooked = 0
		local function hook() hooked = hooked + 1 end
		for kind, make in pairs(makers) do
			for _, key in ipairs(keys) do
				local short, ordinary = make(), make()
				for _, value in ipairs(values) do
					short[key] = value debug.sethook(hook, "c") ordinary[key] = value debug.sethook()
					for _, read in ipairs(reads) do
						local a, b = short[read], ordinary[read]
						debug.sethook(hook, "c") local c = short[read] debug.sethook()
						if text(a) ~= text(b) or text(a) ~= text(c) then
							error(string.format("%s.%s = %s: %s reads %s, the ordinary way %s, read the ordinary way %s",
								kind, key, text(value), read, text(a), text(b), text(c)))
						end
					end
				end
				short:removeSelf() ordinary:removeSelf()
			end
		end
		assert(hooked > 0, "the hook saw the ordinary writes")
		-- A number key of a table over the DisplayObject one stays its own.
		local label = display.newText("ab", 5, 5, native.systemFont, 12)
		label.size = 30
		assert(label.size == 30, "size: " .. tostring(label.size))
		local box = display.newRect(0, 0, 4, 4)
		box.strokeWidth = 3
		assert(box.strokeWidth == 3, "strokeWidth: " .. tostring(box.strokeWidth))
	)";
	// The || skips the call when the chunk does not load. A failed load and a failed run both
	// leave their message on top of the stack, and it is read only when the expectation fails.
	EXPECT_EQ(0, luaL_loadbuffer(L, code, std::strlen(code), "=writes") || lua_pcall(L, 0, 0, 0)) << lua_tostring(L, -1);
}

} // namespace
