// The exported registrations that reach the display's effect factory through a script's
// Lua state: vertex extensions, shell transforms and effect data types.

#include "../../Display/DisplayFixture.h"

#include "orvane/OrvaneRenderer.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Renderer/Vyr_ShaderResource.h"

#include <memory>

namespace
{

// Fills the begin callback that a shell transform must have to be accepted; a record with a null
// one is refused. It ignores its arguments and returns null.
const char** Unchanged(const OrvaneShellTransformParams*, void*, void*)
{
	return nullptr;
}

// Has static storage because Extension() returns records that point at it; a local attribute would
// dangle as soon as the function returned.
const OrvaneVertexExtensionAttribute kWeight = {"weight", 1, 0, 1, 0, 0};

// Builds a valid record that tests copy and then spoil in one field. The size field acts as the
// version check: registration compares it with the size it expects, which is why sizeof is used
// here.
OrvaneVertexExtension Extension()
{
	return {sizeof(OrvaneVertexExtension), 0, 1, &kWeight};
}

// The empty braces set the remaining members to null or zero, so the size and the begin callback
// alone are enough for a registration to succeed.
OrvaneShellTransform Transform()
{
	OrvaneShellTransform transform = {};
	transform.size = sizeof(transform);
	transform.begin = &Unchanged;
	return transform;
}

// The data size of 8 is an arbitrary mark that the data type test reads back through a loaded
// effect.
OrvaneEffectDataType DataType()
{
	OrvaneEffectDataType dataType = {};
	dataType.size = sizeof(dataType);
	dataType.dataSize = 8;
	return dataType;
}

// Runs a display game with an empty script. Its Lua state is what the exported functions receive,
// and its display owns the factory in which the tests look for the results.
class EffectRegistrationTest : public ::testing::Test
{
protected:
	Vyr::ShaderFactory& effects() const { return *game.display().GetShaderFactory(); }

	// Defines a custom filter in the factory and loads it, as a paint's first use does.
	std::unique_ptr<Vyr::Shader> Load(const char* name, const char* fields)
	{
		// Load("weighted", "vertexExtension = 'weight'") runs "return { category = 'filter', name
		// = 'weighted', vertexExtension = 'weight' }" and then asks the factory for
		// filter.custom.weighted.
		const std::string definition = std::string("return { category = 'filter', name = '") + name + "', " + fields + " }";
		EXPECT_EQ(0, luaL_dostring(game.L(), definition.c_str()));
		// Reads the definition from the top of the Lua stack, where the chunk above left it. The
		// pop afterwards keeps the stack level across repeated loads.
		effects().DefineEffect(game.L(), -1);
		lua_pop(game.L(), 1);
		return std::unique_ptr<Vyr::Shader>(effects().NewShader(Vyr::ShaderName((std::string("filter.custom.") + name).c_str())));
	}

	VyrTest::DisplayGame game{""};
};

// Covers each way a call can fail before it gets as far as the factory, first through the Lua
// state and then through the arguments. Each spoiled record differs from a valid one in a single
// field, so a refusal has one possible cause.
TEST_F(EffectRegistrationTest, EveryRegistrationAnswersZeroWithoutAFactoryARecordOrAName)
{
	const OrvaneVertexExtension extension = Extension();
	OrvaneVertexExtension empty = Extension();
	empty.count = 0;
	const OrvaneShellTransform transform = Transform();
	OrvaneShellTransform beginless = Transform();
	beginless.begin = nullptr;
	const OrvaneEffectDataType dataType = DataType();

	VyrTest::DisplayGame withoutRenderer("", VyrTest::Screen(), nullptr);
	lua_State* plain = luaL_newstate();
	// The three states are no state at all, a bare Lua state that belongs to no display, and a
	// game created without a renderer. Registering and unregistering must answer 0 in each instead
	// of reaching for a missing factory.
	lua_State* states[] = {nullptr, plain, withoutRenderer.L()};
	for (lua_State* L : states)
	{
		EXPECT_EQ(0, OrvaneGeometryRegisterVertexExtension(L, "weight", &extension));
		EXPECT_EQ(0, OrvaneGeometryUnregisterVertexExtension(L, "weight"));
		EXPECT_EQ(0, OrvaneShaderRegisterShellTransform(L, "rewrite", &transform));
		EXPECT_EQ(0, OrvaneShaderUnregisterShellTransform(L, "rewrite"));
		EXPECT_EQ(0, OrvaneShaderRegisterEffectDataType(L, "sparkle", &dataType));
		EXPECT_EQ(0, OrvaneShaderUnregisterEffectDataType(L, "sparkle"));
	}
	// This state was created by hand and belongs to no game, so the test has to close it.
	lua_close(plain);

	lua_State* L = game.L();
	EXPECT_EQ(0, OrvaneGeometryRegisterVertexExtension(L, "weight", nullptr));
	EXPECT_EQ(0, OrvaneGeometryRegisterVertexExtension(L, "weight", &empty));
	EXPECT_EQ(0, OrvaneGeometryRegisterVertexExtension(L, nullptr, &extension));
	EXPECT_EQ(0, OrvaneShaderRegisterShellTransform(L, "rewrite", nullptr));
	EXPECT_EQ(0, OrvaneShaderRegisterShellTransform(L, "rewrite", &beginless));
	EXPECT_EQ(0, OrvaneShaderRegisterShellTransform(L, nullptr, &transform));
	EXPECT_EQ(0, OrvaneShaderRegisterEffectDataType(L, "sparkle", nullptr));
	EXPECT_EQ(0, OrvaneShaderRegisterEffectDataType(L, nullptr, &dataType));
	EXPECT_EQ(0, OrvaneGeometryUnregisterVertexExtension(L, nullptr));
	EXPECT_EQ(0, OrvaneShaderUnregisterShellTransform(L, nullptr));
	EXPECT_EQ(0, OrvaneShaderUnregisterEffectDataType(L, nullptr));
	EXPECT_EQ(0, game.CountLogLines("invalid binary version")) << "nothing reached the factory";
	// The valid record was passed under this name to states without a factory, and spoiled ones to
	// the real state; none of them may leave an entry.
	EXPECT_EQ(nullptr, effects().FindVertexExtension("weight").Get());
}

TEST_F(EffectRegistrationTest, AVertexExtensionIsRegisteredOnceAndUsedByEffectsThatNameIt)
{
	const OrvaneVertexExtension extension = Extension();
	OrvaneVertexExtension oldVersion = Extension();
	// A size the library does not expect is refused with a log line. The refusal must not reserve
	// the name, since the valid record is registered under it next.
	oldVersion.size = 23;
	EXPECT_EQ(0, OrvaneGeometryRegisterVertexExtension(game.L(), "weight", &oldVersion));
	EXPECT_EQ(1, game.CountLogLines("Data Type - invalid binary version for extension structure; size value isn't valid"));

	EXPECT_EQ(1, OrvaneGeometryRegisterVertexExtension(game.L(), "weight", &extension));
	EXPECT_EQ(0, OrvaneGeometryRegisterVertexExtension(game.L(), "weight", &extension)) << "the first registration stays";
	std::unique_ptr<Vyr::Shader> weighted = Load("weighted", "vertexExtension = 'weight'");
	ASSERT_TRUE(weighted);
	// Compares pointers: the effect uses the very list that the factory holds, not an equal copy.
	EXPECT_EQ(effects().FindVertexExtension("weight").Get(), weighted->GetResource()->GetExtensionList());

	EXPECT_EQ(1, OrvaneGeometryUnregisterVertexExtension(game.L(), "weight"));
	// Unregistering answers 1 just for the call that removed the entry, so a repeated call gives
	// 0. The effect loaded above is still alive while the name disappears.
	EXPECT_EQ(0, OrvaneGeometryUnregisterVertexExtension(game.L(), "weight"));
	EXPECT_EQ(nullptr, effects().FindVertexExtension("weight").Get());
}

// Unregistering has three effects to check: the factory forgets the name, loaded effects lose
// their pointer to the transform, and the Lua registry drops the script's object.
TEST_F(EffectRegistrationTest, UnregisteringAShellTransformClearsItFromEffectsAndDropsTheScriptsObject)
{
	const OrvaneShellTransform transform = Transform();
	OrvaneShellTransform oldVersion = Transform();
	oldVersion.size = 40;
	EXPECT_EQ(0, OrvaneShaderRegisterShellTransform(game.L(), "rewrite", &oldVersion));
	EXPECT_EQ(1, game.CountLogLines("Shell transform - invalid binary version for callback structure; size value isn't valid"));

	ASSERT_EQ(1, OrvaneShaderRegisterShellTransform(game.L(), "rewrite", &transform));
	EXPECT_EQ(0, OrvaneShaderRegisterShellTransform(game.L(), "rewrite", &transform));
	// What graphics.defineShellTransform keeps of the script's side.
	lua_newtable(game.L());
	// Files the table from the top of the stack in the registry, under a key made of a fixed
	// prefix, the type and the name. The lookup further down spells that key out.
	Vyr::ShaderFactory::SetExternalInfo(game.L(), "rewrite", "shellTransform");
	std::unique_ptr<Vyr::Shader> rewritten = Load("rewritten", "shellTransform = 'rewrite'");
	// This effect has no transform, so the sweep over loaded effects also meets one with nothing
	// to clear.
	std::unique_ptr<Vyr::Shader> plain = Load("plain", "details = { a = 'b' }");
	ASSERT_TRUE(rewritten && plain);
	ASSERT_NE(nullptr, rewritten->GetResource()->GetShellTransform());

	EXPECT_EQ(1, OrvaneShaderUnregisterShellTransform(game.L(), "rewrite"));
	// The effect outlives the registration, so its pointer must be cleared; otherwise it would
	// keep referring to a transform that the factory has given up.
	EXPECT_EQ(nullptr, rewritten->GetResource()->GetShellTransform());
	EXPECT_EQ(nullptr, plain->GetResource()->GetShellTransform());
	lua_getfield(game.L(), LUA_REGISTRYINDEX, "orvaneshaderexternalinfo:shellTransform:rewrite");
	EXPECT_TRUE(lua_isnil(game.L(), -1));
	lua_pop(game.L(), 1);
	EXPECT_EQ(0, OrvaneShaderUnregisterShellTransform(game.L(), "rewrite"));

	// The name is free again.
	EXPECT_EQ(1, OrvaneShaderRegisterShellTransform(game.L(), "rewrite", &transform));
}

// Follows the same course as the other registrations: a wrong size is logged and refused, the
// first valid record wins, and a second unregistration answers 0.
TEST_F(EffectRegistrationTest, AnEffectDataTypeIsRegisteredOnceAndReadByEffectsThatNameIt)
{
	const OrvaneEffectDataType dataType = DataType();
	OrvaneEffectDataType oldVersion = DataType();
	oldVersion.size = 95;
	EXPECT_EQ(0, OrvaneShaderRegisterEffectDataType(game.L(), "sparkle", &oldVersion));
	EXPECT_EQ(1, game.CountLogLines("Data Type - invalid binary version for callback structure; size value isn't valid"));

	EXPECT_EQ(1, OrvaneShaderRegisterEffectDataType(game.L(), "sparkle", &dataType));
	EXPECT_EQ(0, OrvaneShaderRegisterEffectDataType(game.L(), "sparkle", &dataType));
	std::unique_ptr<Vyr::Shader> typed = Load("typed", "dataType = 'sparkle'");
	ASSERT_TRUE(typed);
	ASSERT_NE(nullptr, typed->GetResource()->GetDataType());
	// The 8 comes from DataType(), which shows that the effect found by name the record registered
	// above.
	EXPECT_EQ(8u, typed->GetResource()->GetDataType()->dataSize);

	EXPECT_EQ(1, OrvaneShaderUnregisterEffectDataType(game.L(), "sparkle"));
	EXPECT_EQ(0, OrvaneShaderUnregisterEffectDataType(game.L(), "sparkle"));
}

} // namespace
