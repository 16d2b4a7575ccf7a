// The vertex-extension operations on a path's geometry, through Lua: attribute details,
// bounded element writes and the instance count, with their warnings.

#include "Core/Vyr_Log.h"
#include "Core/Vyr_SharedPtr.h"
#include "Display/Geometry/Vyr_PathExtension.h"
#include "Display/Lua/Vyr_PathExtensionLua.h"
#include "../ShapeFixture.h"
#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Vyr_Geometry.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Vyr;

namespace
{

// The parameters are not in the struct's order: normalized comes third in the struct but last
// here, so that most tests can leave it out. In these tests type 1 reads back as "float" and type
// 0 as "byte". A divisor of 0 makes a per-vertex attribute; InstanceCountsAndInstanceWrites passes
// 1 to get a per-instance one.
OrvaneVertexExtensionAttribute Attr(const char* name, uint32_t type, uint8_t components, uint32_t divisor = 0, uint8_t normalized = 0)
{
	return OrvaneVertexExtensionAttribute{name, type, normalized, components, 0, divisor};
}

// A geometry of vertexCount vertices whose extension is built from attributes; the
// Lua functions are called as the proxies call them.
struct ExtensionFixture : ::testing::Test
{
	// The Lua state is opened without its standard libraries, so the argument strings given to Set
	// must be plain expressions such as literals or 0/0.
	ExtensionFixture() :
		object(nullptr, 10, 10),
		L(luaL_newstate())
	{
		Vyr_LogSetSink(&ExtensionFixture::Capture, this);
	}
	~ExtensionFixture() override
	{
		// The sink holds this fixture's address, so it is taken away before the log string and the
		// rest of the fixture are destroyed.
		Vyr_LogSetSink(nullptr, nullptr);
		lua_close(L);
		delete geometry;
	}

	// Text is appended, so several warnings from one call pile up in log until the next clear. The
	// method is static because the sink takes a plain function and hands the fixture back through
	// self.
	static void Capture(void* self, Vyr_LogOutputMode, const char* text) { static_cast<ExtensionFixture*>(self)->log += text; }

	// Stores the new geometry without deleting an earlier one, so a test that builds twice must
	// delete the first itself. The attributes are moved into the fixture first because the
	// extension struct points into that vector.
	void Build(std::vector<OrvaneVertexExtensionAttribute> attributes, bool onGPU = false, unsigned vertexCount = 4)
	{
		fAttributes = std::move(attributes);
		geometry = new Geometry(nullptr, Geometry::kTriangleStrip, vertexCount, 0, onGPU);
		geometry->SetVerticesUsed(vertexCount);
		auto* list = new FormatExtensionList();
		const OrvaneVertexExtension extension = {24, 0, (uint32_t)fAttributes.size(), fAttributes.data()};
		list->Build(nullptr, &extension);
		Geometry::ExtensionBlock* block = geometry->EnsureExtension();
		block->SetExtensionList(SharedPtr<FormatExtensionList>(list));
		block->UpdateData(onGPU, vertexCount);
	}

	// Calls setAttributeValue with the given Lua source for its arguments.
	std::string Set(const char* arguments)
	{
		log.clear();
		// LUA_MULTRET keeps the whole list of results. For "1, 'b', 1.5, 2.5, 3.5" the stack ends
		// up as nil at 1, the index at 2, the name at 3 and the values at 4 to 6, which is why
		// SetAttributeValue is told to start at 2.
		const std::string chunk = std::string("return ") + arguments;
		EXPECT_EQ(0, luaL_loadstring(L, chunk.c_str()));
		EXPECT_EQ(0, lua_pcall(L, 0, LUA_MULTRET, 0));
		lua_pushnil(L);
		lua_insert(L, 1); // the proxy's place
		PathExtensionLua::SetAttributeValue(L, *geometry, &object, 2);
		// Stack positions are counted from the bottom here, so leftovers would shift the arguments
		// of the next call.
		lua_settop(L, 0);
		return log;
	}

	// Takes a double so that a test can pass a count such as -1. The count must land at stack
	// index 1, so the stack has to be empty on entry.
	std::string SetInstances(double count)
	{
		log.clear();
		lua_pushnumber(L, count);
		PathExtensionLua::SetInstances(L, *geometry, &object, 1);
		lua_settop(L, 0);
		return log;
	}

	const unsigned char* VertexBytes() const { return reinterpret_cast<const unsigned char*>(geometry->GetExtensionBlock()->fVertexData.ReadAccess()); }

	VyrTest::FilledRect object;
	lua_State* L;
	Geometry* geometry = nullptr;
	// Backs the data pointer that Build puts into the extension struct.
	std::vector<OrvaneVertexExtensionAttribute> fAttributes;
	std::string log;
};

} // namespace

TEST_F(ExtensionFixture, AttributeDetails)
{
	// "weight" is two floats, 8 bytes, which puts "tint" at offset 8 although Attr passes no
	// offset.
	Build({Attr("weight", 1, 2), Attr("tint", 0, 4, 0, 1)});
	lua_pushstring(L, "tint");
	ASSERT_EQ(1, PathExtensionLua::GetAttributeDetails(L, *geometry, -1));
	ASSERT_TRUE(lua_istable(L, -1));
	// Each lua_getfield pushes its result, so the table slides down by one and the index goes from
	// -1 to -4 over the four reads.
	lua_getfield(L, -1, "type");
	EXPECT_STREQ("byte", lua_tostring(L, -1));
	lua_getfield(L, -2, "components");
	EXPECT_EQ(4, lua_tointeger(L, -1));
	lua_getfield(L, -3, "offset");
	EXPECT_EQ(8, lua_tointeger(L, -1));
	lua_getfield(L, -4, "normalized");
	EXPECT_TRUE(lua_toboolean(L, -1));
	lua_settop(L, 0);

	lua_pushstring(L, "weight");
	PathExtensionLua::GetAttributeDetails(L, *geometry, -1);
	lua_getfield(L, -1, "type");
	EXPECT_STREQ("float", lua_tostring(L, -1));
	// An attribute that is not normalized has no such field in the table, rather than a false one.
	lua_getfield(L, -2, "normalized");
	EXPECT_TRUE(lua_isnil(L, -1));
	lua_settop(L, 0);

	log.clear();
	lua_pushstring(L, "missing");
	PathExtensionLua::GetAttributeDetails(L, *geometry, -1);
	EXPECT_TRUE(lua_isnil(L, -1));
	EXPECT_NE(std::string::npos, log.find("WARNING: No attribute named missing."));
	lua_settop(L, 0);

	// With no extension built there is nothing to search, and the answer is nil with a warning of
	// its own, not the one for an unknown name.
	Geometry bare(nullptr, Geometry::kTriangleStrip, 4, 0, false);
	log.clear();
	lua_pushstring(L, "weight");
	PathExtensionLua::GetAttributeDetails(L, bare, -1);
	EXPECT_TRUE(lua_isnil(L, -1));
	EXPECT_NE(std::string::npos, log.find("No extension bound."));
}

TEST_F(ExtensionFixture, VertexWritesLandPerVertexAndStayInBounds)
{
	for (const bool onGPU : {false, true})
	{
		Build({Attr("a", 1, 1), Attr("b", 1, 3)}, onGPU, 4);
		// Stored on the GPU, a vertex takes 88 bytes with the extension values in its second half;
		// otherwise the values stand alone, 44 bytes to a vertex. Attribute 'a' of vertex 4 is
		// thus at 3 * 88 + 44 = 308 or at 3 * 44 = 132.
		const unsigned stride = onGPU ? 88 : 44;
		const unsigned base = onGPU ? 44 : 0;
		// Cleared first, so that the flag found afterwards can only come from the write.
		object.ClearDirty(DisplayObject::kGeometryFlag);
		EXPECT_EQ("", Set("1, 'b', 1.5, 2.5, 3.5"));
		EXPECT_TRUE(object.IsDirty(DisplayObject::kGeometryFlag));
		float values[3];
		// 'b' follows the single float of 'a', hence the 4 bytes added to the base.
		memcpy(values, VertexBytes() + base + 4, sizeof(values));
		EXPECT_EQ(1.5f, values[0]);
		EXPECT_EQ(2.5f, values[1]);
		EXPECT_EQ(3.5f, values[2]);

		EXPECT_EQ("", Set("4, 'a', 9"));
		float last;
		memcpy(&last, VertexBytes() + 3 * stride + base, sizeof(last));
		EXPECT_EQ(9.f, last);

		EXPECT_NE(std::string::npos, Set("5, 'a', 1").find("Index 5 is out of bounds.")) << onGPU;
		delete geometry;
		// Set to null so that the destructor does not delete the last geometry a second time.
		geometry = nullptr;
	}
}

TEST_F(ExtensionFixture, MisuseWarnsAndChangesNothing)
{
	Build({Attr("a", 0, 2)});
	// A copy of all four vertices, 176 bytes, to compare with after the refused writes.
	const std::vector<unsigned char> before(VertexBytes(), VertexBytes() + 44 * 4);
	EXPECT_NE(std::string::npos, Set("0, 'a', 1").find("WARNING: Index is non-positive"));
	EXPECT_NE(std::string::npos, Set("-3, 'a', 1").find("Index is non-positive"));
	// 0/0 is NaN in Lua; it must be turned away like a non-positive index and not be converted to
	// an integer.
	EXPECT_NE(std::string::npos, Set("0/0, 'a', 1").find("Index is non-positive"));
	EXPECT_NE(std::string::npos, Set("1, 'nope', 1").find("No attribute named nope."));
	EXPECT_EQ(before, std::vector<unsigned char>(VertexBytes(), VertexBytes() + 44 * 4));

	// Vertex 2 starts at byte 44. The first value loses its fraction and then wraps, 300 - 256 =
	// 44, so both 44s on the next line are coincidence.
	EXPECT_EQ("", Set("2, 'a', 300.7, 7"));
	EXPECT_EQ(44, VertexBytes()[44]); // 300 truncated to a byte
	EXPECT_EQ(7, VertexBytes()[45]);
	EXPECT_EQ("", Set("2, 'a', 1"));
	EXPECT_EQ(0, VertexBytes()[45]); // values not given are zero
}

TEST_F(ExtensionFixture, InstanceCountsAndInstanceWrites)
{
	Build({Attr("v", 1, 1), Attr("offset", 1, 2, 1)});
	EXPECT_EQ("", SetInstances(3));
	lua_settop(L, 0);
	PathExtensionLua::PushInstances(L, *geometry);
	EXPECT_EQ(3, lua_tointeger(L, -1));
	lua_settop(L, 0);
	// Instance-rate values live in arrays of their own, apart from the vertex data; the one such
	// attribute here is in array 0.
	const Array<unsigned char>* data = geometry->GetExtensionBlock()->fInstanceData[0];
	EXPECT_EQ(44, data->Length()); // three 8-byte values fit one vertex

	// A refused count leaves the earlier one standing, so the instance count is still 3.
	EXPECT_NE(std::string::npos, SetInstances(-1).find("Negative instance count"));
	EXPECT_EQ(3u, PathExtension::GetInstances(*geometry));

	EXPECT_EQ("", Set("3, 'offset', 4, 5"));
	float values[2];
	// The third instance starts at (3 - 1) * 8 = 16.
	memcpy(values, data->ReadAccess() + 16, sizeof(values));
	EXPECT_EQ(4.f, values[0]);
	EXPECT_EQ(5.f, values[1]);
	// Instance 4 would fit in the padded vertex but not in three instances' data.
	EXPECT_NE(std::string::npos, Set("4, 'offset', 1").find("WARNING: Index is out of bounds"));
	// Growing keeps what was written and zeroes the rest; shrinking drops it.
	EXPECT_EQ("", SetInstances(10));
	data = geometry->GetExtensionBlock()->fInstanceData[0];
	// Ten instances need 80 bytes, rounded up to two whole 44-byte vertices.
	EXPECT_EQ(88, data->Length());
	memcpy(values, data->ReadAccess() + 16, sizeof(values));
	EXPECT_EQ(4.f, values[0]);
	// The three earlier instances end at byte 24; everything after that must be zero, including
	// the padding from 80 to 88.
	for (int i = 24; i < 88; i++)
	{
		ASSERT_EQ(0, data->ReadAccess()[i]) << i;
	}
	EXPECT_EQ("", SetInstances(3));
	EXPECT_EQ(44, data->Length());
	// Instance 6 starts at byte 40 of the 44-byte array and would end 4 bytes past it.
	EXPECT_NE(std::string::npos, Set("6, 'offset', 1, 2").find("Index is out of bounds"));

	Geometry bare(nullptr, Geometry::kTriangleStrip, 4, 0, false);
	log.clear();
	lua_pushnumber(L, 2);
	PathExtensionLua::SetInstances(L, bare, nullptr, 1);
	EXPECT_NE(std::string::npos, log.find("Unable to assign instances without extension."));
	lua_settop(L, 0);
	PathExtensionLua::PushInstances(L, bare);
	EXPECT_EQ(0, lua_tointeger(L, -1));
}

TEST_F(ExtensionFixture, VertexOnlyExtensionsHaveNoInstances)
{
	// The divisor is 0, so there is no instance-rate attribute for a count to apply to, and the
	// count stays 0.
	Build({Attr("v", 1, 1)});
	EXPECT_NE(std::string::npos, SetInstances(2).find("Extension has no instance-rate members."));
	EXPECT_EQ(0u, PathExtension::GetInstances(*geometry));
}
