/*
 * Draws effects into a recording renderer and checks how the callbacks of a registered data type
 * run around the draw. Effect registers such a type, defines a time-dependent filter that uses it
 * and keeps the shader; Insertions then prepares and draws that shader within one frame. Because
 * the filter is time-dependent, the renderer's count of time dependencies tells how many draws
 * were inserted. The callbacks report through one static tally, which the fixture clears for each
 * test.
 */
#include "ShaderFactoryFixture.h"

#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_HandleScope.h"
#include "Renderer/Recording/Vyr_RecordingRenderer.h"
#include "Renderer/Vyr_RenderData.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderData.h"
#include "Display/Shader/Vyr_ShaderHandles.h"
#include "Renderer/Vyr_ShaderResource.h"

namespace
{

// What the callbacks of the test data type saw; static because callbacks get no context.
struct Calls
{
	int prepares = 0;
	int befores = 0;
	int afters = 0;
	int detaches = 0;
	int lastWidth = 0;
	// Insertions sets these two for a callback that draws again. The data is a local of that
	// method, so the pointer is good only while it runs.
	Vyr::Renderer* renderer = nullptr;
	const Vyr::RenderData* data = nullptr;
};
Calls sCalls;

class ShaderDrawTest : public ShaderFactoryTest
{
protected:
	ShaderDrawTest() :
		renderer(nullptr),
		geometry(nullptr, Vyr::Geometry::kTriangleStrip, 4, 0, false)
	{
		// The tally is static and outlives the fixture, so counts from an earlier test would
		// otherwise carry over.
		sCalls = Calls();
		renderer.Initialize();
		for (int i = 0; i < 4; i++)
		{
			Vyr::Geometry::Vertex vertex;
			vertex.Zero();
			// The index gives the corners (0, 0), (0, 10), (10, 0) and (10, 10), the order a strip
			// needs for a full square.
			vertex.SetPos((float)(i / 2) * 10.f, (float)(i % 2) * 10.f);
			geometry.Append(vertex);
		}
	}

	~ShaderDrawTest() override
	{
		// Programs hand their GPU sides to the renderer, which must still be there.
		shader.reset();
		// The factory belongs to the base class and would otherwise be destroyed after this
		// class's renderer.
		factory.reset();
	}

	// Registers a time-dependent effect with the data type, so that every insertion is tallied.
	Vyr::Shader* Effect(int32_t drawsItself, bool redrawInBefore)
	{
		OrvaneEffectDataType dataType = {};
		dataType.size = sizeof(dataType);
		dataType.drawsItself = drawsItself;
		dataType.onPrepare = [](void* shader, void*, void* data, int width, int, int)
		{
			++sCalls.prepares;
			sCalls.lastWidth = width;
			// Callbacks get handles and not plain pointers; each must decode under its own kind
			// while the callback runs.
			EXPECT_NE(nullptr, Vyr::HandleScope::Decode(shader, &Vyr::ShaderHandleKind()));
			EXPECT_NE(nullptr, Vyr::HandleScope::Decode(data, &Vyr::ShaderRenderDataHandleKind()));
		};
		dataType.onBeforeDraw = redrawInBefore
			? [](void* shaderHandle, void*, void*, void*)
		{
			++sCalls.befores;
			Vyr::Shader* shader = static_cast<Vyr::Shader*>(Vyr::HandleScope::Decode(shaderHandle, &Vyr::ShaderHandleKind()));
			// Draws the same shader with the same data from inside its own callback, the case
			// where unguarded callbacks would recurse without end.
			shader->Draw(*sCalls.renderer, *sCalls.data);
		}
			: [](void*, void*, void*, void*)
		{ ++sCalls.befores; };
		dataType.onAfterDraw = [](void*, void*, void*, void*)
		{ ++sCalls.afters; };
		dataType.onDetach = [](void*, void*)
		{ ++sCalls.detaches; };
		// The counter gives each registration a new name, shared by the data type and the filter.
		const std::string name = "type" + std::to_string(++typeCount);
		EXPECT_TRUE(factory->RegisterDataType(name.c_str(), &dataType));
		Define(("{ category = 'filter', name = '" + name + "', isTimeDependent = true, dataType = '" + name + "' }").c_str());
		shader.reset(factory->NewShader(Vyr::ShaderName(("filter.custom." + name).c_str())));
		return shader.get();
	}

	int Insertions(Vyr::Shader& effect)
	{
		Vyr::RenderData data;
		data.fGeometry = &geometry;
		sCalls.renderer = &renderer;
		sCalls.data = &data;
		renderer.BeginFrame(1.f, 0.016f, nullptr, 1.f, 1.f);
		effect.Prepare(data, 10, 10, 0);
		effect.Draw(renderer, data);
		// The count is read while the frame is still open, before EndFrame and Swap move on to the
		// next one.
		const int count = renderer.GetTimeDependencyCount();
		renderer.EndFrame();
		renderer.Swap();
		return count;
	}

	Vyr::RecordingRenderer renderer;
	Vyr::Geometry geometry;
	std::unique_ptr<Vyr::Shader> shader;
	int typeCount = 0;
};

TEST_F(ShaderDrawTest, CallbacksSurroundTheInsertion)
{
	Vyr::Shader* effect = Effect(0, false);
	ASSERT_NE(nullptr, effect);
	EXPECT_EQ(1, Insertions(*effect));
	EXPECT_EQ(1, sCalls.prepares);
	EXPECT_EQ(10, sCalls.lastWidth);
	EXPECT_EQ(1, sCalls.befores);
	EXPECT_EQ(1, sCalls.afters);
}

TEST_F(ShaderDrawTest, AnEffectThatDrawsItselfIsNotInserted)
{
	Vyr::Shader* effect = Effect(1, false);
	ASSERT_NE(nullptr, effect);
	// The callbacks still run; only the engine's own insertion is left out.
	EXPECT_EQ(0, Insertions(*effect));
	EXPECT_EQ(1, sCalls.befores);
	EXPECT_EQ(1, sCalls.afters);
}

TEST_F(ShaderDrawTest, DrawsFromACallbackDoNotReenterIt)
{
	Vyr::Shader* effect = Effect(0, true);
	ASSERT_NE(nullptr, effect);
	// The outer draw calls onBeforeDraw, whose nested draw inserts once without callbacks; then
	// the outer draw inserts its own, making two.
	EXPECT_EQ(2, Insertions(*effect)) << "the nested draw inserts without the callbacks";
	EXPECT_EQ(1, sCalls.befores);
	EXPECT_EQ(1, sCalls.afters);
}

TEST_F(ShaderDrawTest, FinalizingTheProxyDetachesTheDataType)
{
	Vyr::Shader* effect = Effect(0, false);
	ASSERT_NE(nullptr, effect);
	effect->PushProxy(L);
	// Popping the proxy leaves it to the full collection below. The fixture still holds the
	// shader, so the detach comes from the proxy's finalizer and not from the shader's deletion.
	lua_pop(L, 1);
	lua_gc(L, LUA_GCCOLLECT, 0);
	EXPECT_EQ(1, sCalls.detaches);
}

TEST_F(ShaderDrawTest, PlainEffectsDrawWithTheirProgram)
{
	std::unique_ptr<Vyr::Shader> blur(factory->NewShader(Vyr::ShaderName("filter.blur")));
	ASSERT_TRUE(blur);
	Vyr::RenderData data;
	data.fGeometry = &geometry;
	blur->Prepare(data, 10, 10, Vyr::ShaderResource::kTexCoordXYZ);
	// Prepare must store the program variant for the flag it was given, not the default one.
	EXPECT_EQ(blur->GetResource()->GetProgram(Vyr::ShaderResource::kTexCoordXYZ), data.fProgram);
	EXPECT_FALSE(blur->HasInputs());
	EXPECT_TRUE(blur->IsCompatible(&geometry));
	EXPECT_FALSE(blur->IsGraphOutput(blur.get())) << "a composite without named nodes is no graph output";
}

} // namespace
