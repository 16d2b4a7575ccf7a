// The graphics library's vertex-extension rules against the renderer's capabilities, and
// the shell-transform rules a script defines, run by the effect factory.

#include "DisplayFixture.h"

#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Display/Shader/Vyr_ShellTransformRules.h"
#include "Renderer/Recording/Vyr_RecordingRenderer.h"
#include "Renderer/Vyr_CommandBuffer.h"
#include "orvane/OrvaneRendererRecords.h"

#include "lauxlib.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Checks which vertex extensions a script may define on a given renderer, and how a shell
// transform rewrites shader text. The extension tests set the recording renderer's capabilities
// first, then define through this helper, which answers whether Lua returned true and leaves the
// stack empty. The first of them also looks each name up in the shader factory. The last test
// takes the rules object out of the Lua registry and drives its C record by hand, begin before
// finish, over a workspace the caller supplies.
bool Define(lua_State* L, const std::string& definition)
{
	const std::string code = "return graphics.defineVertexExtension(" + definition + ")";
	EXPECT_EQ(0, luaL_dostring(L, code.c_str())) << lua_tostring(L, -1);
	const bool result = lua_toboolean(L, -1) != 0;
	lua_settop(L, 0);
	return result;
}

TEST(GraphicsLibrary, VertexExtensionsFollowTheRenderersCapabilities)
{
	// The first value is the number of attribute slots. The third tells whether divisors are
	// supported and the fourth whether per-instance data is; the cases below turn on these and on
	// the slot count.
	const Vyr::VertexAttributeSupport full = {4, true, true, true, false, "*EXT"};
	const Vyr::VertexAttributeSupport noDivisors = {4, true, false, false, false, nullptr};
	const Vyr::VertexAttributeSupport divisorsOnly = {4, true, true, false, false, nullptr};
	// A window takes one slot per element: a window of 3 plus one plain attribute fills the 4
	// slots, while a window of 4 plus one needs 5 and is refused. Component counts from 1 to 4 are
	// accepted, so 0 and 5 mark the two edges.
	const struct
	{
		const char* what;
		const Vyr::VertexAttributeSupport& support;
		const char* attributes;
		bool defined;
	} cases[] = {
		{"one plain attribute", noDivisors, "{ name = 'a', type = 'float' }", true},
		{"four components", noDivisors, "{ name = 'a', type = 'byte', componentCount = 4, normalized = true }", true},
		{"five components", full, "{ name = 'a', type = 'float', componentCount = 5 }", false},
		{"no components", full, "{ name = 'a', type = 'float', componentCount = 0 }", false},
		{"instanced without divisors", noDivisors, "{ name = 'a', type = 'float', instanced = true }", false},
		{"instanced with divisors", divisorsOnly, "{ name = 'a', type = 'float', instanced = true }", true},
		{"a window makes it instanced", noDivisors, "{ name = 'a', type = 'float', windowSize = 2 }", false},
		{"replicated needs per-instance data", divisorsOnly,
			"{ name = 'a', type = 'float', instancesToReplicate = 2 }", false},
		{"replicated with it", full, "{ name = 'a', type = 'int', instancesToReplicate = 2 }", true},
		{"windows fill the attribute slots", full,
			"{ name = 'a', type = 'float', windowSize = 3 }, { name = 'b', type = 'float' }", true},
		{"beyond the slots", full, "{ name = 'a', type = 'float', windowSize = 4 }, { name = 'b', type = 'float' }",
			false},
		{"a negative replication", full, "{ name = 'a', type = 'float', instancesToReplicate = -1 }", false},
	};
	int n = 0;
	for (const auto& c : cases)
	{
		// A new game for each case keeps earlier definitions and capabilities from affecting the
		// result.
		VyrTest::DisplayGame game("");
		ASSERT_EQ(0, game.loadResult);
		// Both command buffers get the same support, so the outcome does not depend on which of
		// them is consulted.
		game.renderer().Back().SetVertexAttributes(c.support);
		game.renderer().Front().SetVertexAttributes(c.support);
		const std::string name = "ext" + std::to_string(n++);
		EXPECT_EQ(c.defined, Define(game.L(), "{ name = '" + name + "', " + c.attributes + " }")) << c.what;
		// A refused definition must leave nothing registered under its name, so the lookup has to
		// agree with the returned value.
		EXPECT_EQ(c.defined, game.display().GetShaderFactory()->FindVertexExtension(name.c_str()).IsValid())
			<< c.what;
	}
}

TEST(GraphicsLibrary, InstanceIDsNeedTheRenderersSuffix)
{
	VyrTest::DisplayGame game("");
	ASSERT_EQ(0, game.loadResult);
	const Vyr::VertexAttributeSupport withoutSuffix = {4, true, true, true, false, nullptr};
	game.renderer().Back().SetVertexAttributes(withoutSuffix);
	EXPECT_FALSE(Define(game.L(), "{ name = 'byID', instanceByID = true, { name = 'a', type = 'float' } }"));
	const Vyr::VertexAttributeSupport withSuffix = {4, true, true, true, false, "*EXT"};
	game.renderer().Back().SetVertexAttributes(withSuffix);
	// The same name succeeds now, which shows that the refused attempt above did not claim it. The
	// plain definition that follows fails only because this one did.
	EXPECT_TRUE(Define(game.L(), "{ name = 'byID', instanceByID = true, { name = 'a', type = 'float' } }"));
	EXPECT_FALSE(Define(game.L(), "{ name = 'byID', { name = 'a', type = 'float' } }")) << "the name is taken";
}

// A shell transform's rules rewrite the shader text: insertions, then replacements in
// ascending priority.
TEST(GraphicsLibrary, ShellTransformRulesApplyInPriorityOrder)
{
	VyrTest::DisplayGame game("");
	ASSERT_EQ(0, game.loadResult);
	lua_State* L = game.L();
	// Lua tables have no fixed order, so the priorities alone decide which replacement runs first.
	// In the opposite order the B to C rule would find nothing to replace, and the text would end
	// with B. The unknown key "ignored" must not make the definition fail.
	ASSERT_EQ(0, luaL_dostring(L, R"(
		return graphics.defineShellTransform({ name = "order", fragmentSource = {
			findAndReplace = {
				["A"] = { value = "B", priority = 1 },
				["B"] = { value = "C", priority = 2 },
			},
			findAndInsertAfter = { ["x"] = "!" },
		}, ignored = 5 })
	)")) << lua_tostring(L, -1);
	ASSERT_TRUE(lua_toboolean(L, -1));
	lua_settop(L, 0);
	// The registry keeps the rules' holder while the transform is registered.
	lua_gc(L, LUA_GCCOLLECT, 0);
	lua_getfield(L, LUA_REGISTRYINDEX, "orvaneshaderexternalinfo:shellTransform:order");
	auto* rules = static_cast<Vyr::ShellTransformRules*>(luaL_checkudata(L, -1, "graphics.ShellTransforms"));
	// Clearing the stack does not free the userdata, because the registry still refers to it, so
	// the rules pointer stays good.
	lua_settop(L, 0);

	const char* names[] = {"vertexSource", "fragmentSource"};
	const char* sources[] = {"A", "xA;"};
	OrvaneShellTransform record = rules->MakeRecord();
	EXPECT_EQ(48u, record.size);
	EXPECT_EQ(24u, record.workspaceSize) << "16 bytes and one slot for the one stage";
	OrvaneShellTransformParams params = {};
	params.names = names;
	params.sources = sources;
	params.count = 2;
	params.userData = record.userData;
	// The caller provides the memory. 64 bytes are more than the 24 the record asks for, and the
	// alignment suits its 8-byte slot.
	alignas(8) unsigned char workspace[64] = {};
	// The result runs parallel to the names, so index 0 is the vertex stage, which has no rules,
	// and index 1 the fragment stage.
	const char** out = record.begin(&params, workspace, nullptr);
	EXPECT_STREQ("A", out[0]) << "other stages are left alone";
	EXPECT_STREQ("x!C;", out[1]) << "! follows x; then A becomes B and B becomes C";
	// Called only after the strings have been compared, since it is handed the workspace behind
	// them and they should not be relied on afterwards.
	record.finish(workspace, nullptr);
}

} // namespace
