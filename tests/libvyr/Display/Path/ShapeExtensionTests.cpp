// From scripts: polygons with z values, and vertex extensions on shapes and lines (attaching
// by name, the extended-data userdata, lines that grow, objects that go).

#include "../DisplayFixture.h"

#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_ShapeObject.h"
#include "Display/Geometry/Vyr_ShapePath.h"
#include "Renderer/Vyr_Geometry.h"

#include "lauxlib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using namespace Vyr;

namespace
{

// The chunk's return values stay on the stack, where the callers pick up the object at -1 and pop
// it. A failed ASSERT here leaves this helper but not the test that called it.
void RunLua(lua_State* L, const std::string& code)
{
	ASSERT_EQ(0, luaL_dostring(L, code.c_str())) << lua_tostring(L, -1);
}

TEST(ShapeExtension, PolygonZValuesFollowTheTriangulatedVertices)
{
	VyrTest::DisplayGame game("");
	ASSERT_EQ(0, game.loadResult);
	lua_State* L = game.L();
	// The last argument makes the list read as x, y, z triples. The corners span 0 to 40, so
	// centring moves them by -20 and the position by +50: 0 becomes 30 and 40 becomes 70.
	RunLua(L, "return display.newPolygon(50, 50, { 0, 0, 7,  40, 0, 8,  40, 40, 9,  0, 40, 10 }, true)");
	auto& shape = static_cast<ShapeObject&>(*LuaDisplayObjectProxyVTable::ToDisplayObject(L, -1));
	lua_pop(L, 1);
	game.RenderFrame();
	const Geometry& fill = *shape.GetPath().GetFillGeometry();
	// The four corners become two triangles of three vertices, so two corners appear twice and
	// must carry the same z both times.
	ASSERT_EQ(6u, fill.GetVerticesUsed());
	// The corners, centred on the origin and moved to (50, 50), with their z.
	const std::map<std::pair<int, int>, float> zOfCorner = {
		{{30, 30}, 7.f}, {{70, 30}, 8.f}, {{70, 70}, 9.f}, {{30, 70}, 10.f}};
	for (unsigned i = 0; i < fill.GetVerticesUsed(); ++i)
	{
		const Geometry::Vertex& vertex = fill.GetVertexData()[i];
		// Positions are rounded to integers because the map needs exact keys and the vertices are
		// floats.
		const auto corner = zOfCorner.find({int(std::lround(vertex.x)), int(std::lround(vertex.y))});
		ASSERT_NE(zOfCorner.end(), corner) << vertex.x << ", " << vertex.y;
		EXPECT_EQ(corner->second, vertex.z) << "vertex " << i;
	}

	// Without the flag the same kind of list is read as x, y pairs, and z must come out as 0.
	RunLua(L, "return display.newPolygon(0, 0, { 0, 0, 40, 0, 40, 40 })");
	auto& flat = static_cast<ShapeObject&>(*LuaDisplayObjectProxyVTable::ToDisplayObject(L, -1));
	lua_pop(L, 1);
	game.RenderFrame();
	for (unsigned i = 0; i < flat.GetPath().GetFillGeometry()->GetVerticesUsed(); ++i)
	{
		EXPECT_EQ(0.f, flat.GetPath().GetFillGeometry()->GetVertexData()[i].z);
	}
}

TEST(ShapeExtension, ShapesAndLinesTakeARegisteredExtensionByName)
{
	VyrTest::DisplayGame game("");
	ASSERT_EQ(0, game.loadResult);
	lua_State* L = game.L();
	// The script provokes three warnings, counted below: a second extension on the fill, an
	// unknown name, and a second extension on the line's stroke. Writes go to the first and last
	// vertex, as indices start at 1. The line's userdata is fetched before append and used after
	// it with the larger vertex count, so it must follow the geometry as it grows.
	RunLua(L, R"(
		assert(graphics.defineVertexExtension({ name = "weights", { name = "weight", type = "float" } }))
		rect = display.newRect(20, 20, 10, 10)
		assert(rect.fillExtendedData == nil, "no extension yet")
		rect.fillExtension = "weights"
		local data = rect.fillExtendedData
		assert(data ~= nil and data == rect.fillExtendedData, "one userdata for every read")
		assert(rect.strokeExtendedData == nil, "the stroke has none")
		local details = data:getAttributeDetails("weight")
		assert(details.type == "float" and details.components == 1, "details")
		data:setAttributeValue(1, "weight", 0.5)
		data:setAttributeValue(rect.fillVertexCount, "weight", 0.25)
		rect.fillExtension = "weights"
		rect.fillExtension = "nothing"

		line = display.newLine(0, 0, 10, 0)
		line.strokeExtension = "weights"
		local strokes = line.extendedData
		local before = line.strokeVertexCount
		line:append(10, 10, 20, 10)
		assert(line.strokeVertexCount > before)
		strokes:setAttributeValue(line.strokeVertexCount, "weight", 1)
		line.strokeExtension = "weights"
	)");
	EXPECT_EQ(1, game.CountLogLines("Shape object already has a fill extension."));
	EXPECT_EQ(1, game.CountLogLines("Unable to find attribute `nothing`"));
	EXPECT_EQ(1, game.CountLogLines("Line object already has a stroke extension."));
	EXPECT_EQ(0, game.CountLogLines("out of bounds")) << "the data covers every vertex, also after append";
	EXPECT_EQ(0, game.CountLogLines("No extension bound"));
	game.RenderFrame();

	// Takes the name away and runs a full collection in the factory's Lua state, so that the list
	// survives only if the geometry holds a share of it. The display is then invalidated and drawn
	// again before the next write through the userdata.
	ShaderFactory& factory = *game.display().GetShaderFactory();
	ASSERT_TRUE(factory.UnregisterVertexExtension("weights"));
	lua_gc(factory.GetLuaState(), LUA_GCCOLLECT, 0);
	game.display().Invalidate();
	game.RenderFrame();
	RunLua(L, "rect.fillExtendedData:setAttributeValue(2, 'weight', 3)");
	EXPECT_EQ(0, game.CountLogLines("No extension bound")) << "the geometry keeps its share of the list";

	// The list stays with the geometry after its name is gone; a removed object's userdata
	// answers nothing.
	RunLua(L, R"(
		local data, strokes = rect.fillExtendedData, line.extendedData
		rect:removeSelf()
		line:removeSelf()
		rect, line = nil, nil
		collectgarbage()
		assert(data.getAttributeDetails == nil, "the object is gone")
		assert(strokes.instances == nil)
	)");
	// The two userdata were locals of the script above and are out of reach once it ends. The
	// frames run without the removed objects, and the collection after them can then take the
	// userdata.
	for (int i = 0; i < 33; ++i)
	{
		game.RenderFrame();
	}
	RunLua(L, "collectgarbage()");
}

} // namespace
