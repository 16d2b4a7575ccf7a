/*
 * Checks how the shader factory builds graph effects into linked shader nodes. Effects are built
 * in or defined from Lua table text, then requested by name, and what comes back is the graph's
 * output node, from which the checks walk down through the inputs. Pointer comparisons show which
 * nodes and proxies are shared, and the captured log shows why a build was refused. Order matters
 * where an effect is defined, used by a graph and then undefined.
 */
#include "ShaderFactoryFixture.h"

#include "Renderer/Vyr_RenderData.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderComposite.h"
#include "Display/Shader/Vyr_ShaderData.h"
#include "Display/Shader/Vyr_ShaderProxy.h"
#include "Renderer/Vyr_ShaderResource.h"

namespace
{

using Vyr::ShaderComposite;
using Vyr::ShaderName;

// Graph nodes are composites; the factory makes nothing else for them.
ShaderComposite* Composite(Vyr::Shader* shader)
{
	return static_cast<ShaderComposite*>(shader);
}

// Both casts are unchecked, so the caller must know that the slot holds a node and not a paint
// proxy. A null input stays null through the cast, which is why callers can assert on the result.
ShaderComposite* Input(Vyr::Shader* shader, int index)
{
	return Composite(Composite(shader)->GetInput(index).Get());
}

TEST_F(ShaderFactoryTest, BuiltInGraphsNameTheirNodes)
{
	std::unique_ptr<Vyr::Shader> bloom(factory->NewShader(ShaderName("filter.bloom")));
	ASSERT_TRUE(bloom);
	// The shader returned for a graph is its output node, so it carries the resource name "add"
	// and not "bloom".
	EXPECT_EQ("add", bloom->GetResource()->GetName());
	const ShaderComposite::NodeMap& nodes = Composite(bloom.get())->GetNodes();
	for (const char* name : {"bright", "blur", "add", "paint1"})
	{
		// "paint1" has an entry in the map although FindNode answers null for it below, so the
		// keys are counted here instead of looked up.
		EXPECT_EQ(1u, nodes.count(name)) << name;
	}
	EXPECT_EQ(bloom.get(), nodes.at("add"));
	// The map key is the node's name in the graph, while the resource name is that of the effect
	// behind it: "bright" is a "levels" shader.
	EXPECT_EQ("levels", Composite(bloom.get())->FindNode("bright")->GetResource()->GetName());
	EXPECT_EQ(nullptr, Composite(bloom.get())->FindNode("paint1"));

	// The inner blurGaussian is itself a graph: its own "paint1" now follows the outer "bright" node.
	ShaderComposite* blur = Input(bloom.get(), 0);
	ASSERT_NE(nullptr, blur);
	// The blur is an input of the outer graph and at the same time the output of its own inner
	// graph.
	EXPECT_TRUE(blur->IsGraphOutput(blur));
	ShaderComposite* horizontal = Input(blur, 0);
	ASSERT_NE(nullptr, horizontal);
	EXPECT_EQ("blurHorizontal", horizontal->GetResource()->GetName());
	const Vyr::ShaderProxy* inner = static_cast<const Vyr::ShaderProxy*>(horizontal->GetInput(0).Get());
	EXPECT_EQ(nodes.at("bright"), inner->GetTarget().Get());

	// Scripts reach a node's parameters through the output's proxy.
	bloom->PushProxy(L);
	lua_setglobal(L, "effect");
	Push("return effect.bright.white");
	EXPECT_NEAR(0.8431372549, lua_tonumber(L, -1), 1e-6);
	lua_pop(L, 1);
	// The nil belongs to paint1, which the proxy does not expose. Reaching the return also shows
	// that assigning to a node name does not stop the chunk with an error.
	Push("effect.bright = 3 return effect.paint1");
	EXPECT_TRUE(lua_isnil(L, -1));
	lua_pop(L, 1);

	log.text.clear();
	bloom->Log();
	EXPECT_TRUE(log.Contains("ShaderComposite::Log("));
	EXPECT_TRUE(log.Contains("ShaderInput::Log("));
}

TEST_F(ShaderFactoryTest, GraphsWithCyclesAreRefused)
{
	// Three shapes of cycle: a to b and back, a node that feeds itself, and a loop between a and b
	// that the output "out" leads into without being part of it.
	const char* const graphs[] =
		{
			"{ category = 'filter', name = 'loop', graph = { nodes = { a = { effect = 'filter.blur', input1 = 'b' }, b = { effect = 'filter.invert', input1 = 'a' } }, output = 'a' } }",
			"{ category = 'filter', name = 'self', graph = { nodes = { a = { effect = 'filter.blur', input1 = 'a' } }, output = 'a' } }",
			"{ category = 'filter', name = 'deep', graph = { nodes = { out = { effect = 'composite.add', input1 = 'a', input2 = 'paint1' }, a = { effect = 'filter.blur', input1 = 'b' }, b = { effect = 'filter.blur', input1 = 'a' } }, output = 'out' } }",
		};
	for (const char* graph : graphs)
	{
		// Without this, the message logged for one graph would satisfy the check for the next.
		log.text.clear();
		Define(graph);
		lua_State* P = factory->GetLuaState();
		const int top = lua_gettop(P);
		Push((std::string("return ") + graph).c_str());
		lua_getfield(L, -1, "name");
		// The factory files script-defined effects under "custom", so 'loop' is requested as
		// filter.custom.loop. The name is copied into a std::string because the pop below gives up
		// the Lua string.
		const std::string name = std::string("filter.custom.") + lua_tostring(L, -1);
		// Drops the name and the table, so the comparison of stack tops below also holds if L and
		// P share one stack.
		lua_pop(L, 2);
		EXPECT_EQ(nullptr, factory->NewShader(ShaderName(name.c_str()))) << name;
		EXPECT_TRUE(log.Contains("has a cycle through node")) << name << ": " << log.text;
		EXPECT_EQ(top, lua_gettop(P));
	}
}

TEST_F(ShaderFactoryTest, EffectsThatContainEachOtherAreRefused)
{
	// When ping is defined, pong does not exist yet; the loop closes with the second definition.
	// Building ping then asks for pong, which asks for ping again.
	Define("{ category = 'filter', name = 'ping', graph = { nodes = { a = { effect = 'filter.custom.pong', input1 = 'paint1' } }, output = 'a' } }");
	Define("{ category = 'filter', name = 'pong', graph = { nodes = { a = { effect = 'filter.custom.ping', input1 = 'paint1' } }, output = 'a' } }");
	std::unique_ptr<Vyr::Shader> ping(factory->NewShader(ShaderName("filter.custom.ping")));
	EXPECT_TRUE(log.Contains("ERROR: Could not build effect (filter.custom.ping): it contains itself")) << log.text;
	// The innermost request fails and falls back to the default effect; nothing overflows.
	EXPECT_TRUE(ping);
}

TEST_F(ShaderFactoryTest, NodesReachedTwiceAreBuiltOnceForGood)
{
	Define("{ category = 'composite', name = 'double', graph = { nodes = {"
		   " out = { effect = 'composite.add', input1 = 'soft', input2 = 'soft' },"
		   " soft = { effect = 'filter.blur', input1 = 'paint1' } }, output = 'out' } }");
	std::unique_ptr<Vyr::Shader> graph(factory->NewShader(ShaderName("composite.custom.double")));
	ASSERT_TRUE(graph);
	ShaderComposite* output = Composite(graph.get());
	// Two empty inputs would also compare equal, so the first one has to be known to hold a node.
	ASSERT_TRUE(output->GetInput(0).IsValid());
	EXPECT_EQ(output->GetInput(0).Get(), output->GetInput(1).Get()) << "the later build replaces the earlier one everywhere";
	// The name lookup must lead to the very shader that the inputs hold, not to an equal copy.
	EXPECT_EQ(output->GetInput(0).Get(), output->FindNode("soft"));
}

TEST_F(ShaderFactoryTest, InputsNamingPaint1ShareOneProxy)
{
	// x and y use different effects so that the resource names can tell which node landed in which
	// input slot.
	Define("{ category = 'filter', name = 'pair', graph = { nodes = {"
		   " out = { effect = 'composite.multiply', input1 = 'x', input2 = 'y' },"
		   " x = { effect = 'filter.blur', input1 = 'paint1' },"
		   " y = { effect = 'filter.invert', input1 = 'paint1' } }, output = 'out' } }");
	std::unique_ptr<Vyr::Shader> graph(factory->NewShader(ShaderName("filter.custom.pair")));
	ASSERT_TRUE(graph);
	ShaderComposite* x = Input(graph.get(), 0);
	ShaderComposite* y = Input(graph.get(), 1);
	ASSERT_TRUE(x && y);
	EXPECT_EQ("blur", x->GetResource()->GetName());
	EXPECT_EQ("invert", y->GetResource()->GetName());
	EXPECT_EQ(x->GetInput(0).Get(), y->GetInput(0).Get());

	// On a paint without a texture nothing is rendered off screen.
	Vyr::RenderData data;
	graph->Prepare(data, 10, 10, 0);
	EXPECT_EQ(nullptr, data.fFillTexture0);
	// The program chosen is the output node's own.
	EXPECT_EQ(graph->GetResource()->GetProgram(0), data.fProgram);
}

TEST_F(ShaderFactoryTest, GraphsKeepTheNodeEffectsTheyWereDefinedWith)
{
	// The default of 0.75 serves as a mark: finding it in the built graph shows that this
	// definition was used.
	Define("{ category = 'filter', name = 'soft', vertexData = { { name = 'amount', default = 0.75, index = 0 } } }");
	Define("{ category = 'filter', name = 'softGraph', graph = { nodes = { a = { effect = 'filter.custom.soft', input1 = 'paint1' } }, output = 'a' } }");
	lua_pushstring(L, "filter.custom.soft");
	// UndefineEffect takes the stack index of the name, and the test pops the string itself. This
	// has to follow the definition of softGraph, which needs the effect to exist.
	ASSERT_TRUE(factory->UndefineEffect(L, -1));
	lua_pop(L, 1);
	EXPECT_EQ(nullptr, factory->NewShader(ShaderName("filter.custom.soft")));

	// Built twice to show that the first build leaves the kept definition usable.
	for (int i = 0; i < 2; i++)
	{
		std::unique_ptr<Vyr::Shader> graph(factory->NewShader(ShaderName("filter.custom.softGraph")));
		ASSERT_TRUE(graph);
		// The graph's single node is also its output, so the graph reports that node's resource
		// name.
		EXPECT_EQ("custom.soft", graph->GetResource()->GetName());
		EXPECT_FLOAT_EQ(0.75f, graph->GetData()->GetVertexValue(0));
	}
	EXPECT_EQ(nullptr, factory->NewShader(ShaderName("filter.custom.soft"))) << "loading through the stub defines nothing again";
}

} // namespace
