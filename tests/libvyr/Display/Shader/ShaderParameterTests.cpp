/*
 * Checks how scripts read and write effect parameters by name through a shader's proxy. Attach
 * builds a shader, gives it a recording paint and publishes its proxy as the Lua global "effect";
 * Eval then runs a chunk against that global and returns the result as text. The outcome is
 * compared with the shader's data and with the notices and released resources the paint collected.
 */
#include "ShaderFactoryFixture.h"

#include "Renderer/Vyr_CPUResource.h"

#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderData.h"
#include "Display/Shader/Vyr_ShaderPaint.h"
#include "Renderer/Vyr_ShaderResource.h"

namespace
{

using Vyr::ShaderName;

// Records what an effect tells its paint.
struct RecordingPaint : Vyr::MShaderPaint
{
	// Released resources belong to the paint from QueueRelease on. They are deleted this late so
	// that a test can still compare their pointers.
	~RecordingPaint() override
	{
		for (Vyr::CPUResource* resource : released)
		{
			delete resource;
		}
	}

	void DidChangeShaderData(_DataKind kind) override { changes.push_back(kind); }
	void InvalidateObject() override { ++invalidations; }
	void QueueRelease(Vyr::CPUResource* resource) override { released.push_back(resource); }

	std::vector<_DataKind> changes;
	int invalidations = 0;
	std::vector<Vyr::CPUResource*> released;
};

class ShaderParameterTest : public ShaderFactoryTest
{
protected:
	// Makes a shader of the effect and puts its parameter proxy into the global "effect".
	Vyr::Shader* Attach(const char* effect)
	{
		// On a second call the new shader is built first and the former one is destroyed
		// afterwards, which hands its uniforms to the same paint.
		shader.reset(factory->NewShader(ShaderName(effect)));
		if (shader)
		{
			shader->SetPaint(&paint);
			shader->PushProxy(L);
			lua_setglobal(L, "effect");
		}
		return shader.get();
	}

	// Runs a chunk and answers its result as text ("nil" for nothing).
	std::string Eval(const char* chunk)
	{
		Push(chunk);
		lua_getglobal(L, "tostring");
		// Moves tostring below the chunk's result, the order lua_call expects for a function and
		// its argument.
		lua_insert(L, -2);
		lua_call(L, 1, 1);
		// Copied before the pop, since Lua may collect the string once it is off the stack.
		const std::string text = lua_tostring(L, -1);
		lua_pop(L, 1);
		return text;
	}

	// Must stay declared before the shader: members are destroyed in reverse order, and a dying
	// shader still queues its uniforms on this paint.
	RecordingPaint paint;
	std::unique_ptr<Vyr::Shader> shader;
};

// Put in front of a chunk, hence the trailing space. A table becomes its elements joined by
// commas, and other values go through tostring.
const char kJoin[] = "local function join( t ) if type( t ) ~= 'table' then return tostring( t ) end local s = {} for i = 1, #t do s[i] = tostring( t[i] ) end return table.concat( s, ',' ) end ";

TEST_F(ShaderParameterTest, VertexParametersReadAndWriteByName)
{
	ASSERT_TRUE(Attach("filter.brightness"));
	EXPECT_EQ("0", Eval("return effect.intensity"));
	EXPECT_EQ("0.25", Eval("effect.intensity = 0.25 return effect.intensity"));
	EXPECT_FLOAT_EQ(0.25f, shader->GetData()->GetVertexValue(0));
	ASSERT_EQ(1u, paint.changes.size());
	EXPECT_EQ(Vyr::MShaderPaint::kVertexData, paint.changes[0]);
	EXPECT_EQ("nil", Eval("effect.unknown = 3 return effect.unknown")) << "names the effect lacks read as nothing and are refused";
	// Still one: the refused write to an unknown name sends no notice.
	EXPECT_EQ(1u, paint.changes.size());
	EXPECT_EQ("true", Eval("return effect == effect and rawequal( effect, effect )"));
}

TEST_F(ShaderParameterTest, UniformParametersTakeNumbersAndArrays)
{
	ASSERT_TRUE(Attach("filter.duotone"));
	EXPECT_EQ("0,0,0.5,1", Eval((std::string(kJoin) + "return join( effect.darkColor )").c_str()));
	// A single number fills all four components.
	EXPECT_EQ("0.5,0.5,0.5,0.5", Eval((std::string(kJoin) + "effect.darkColor = 0.5 return join( effect.darkColor )").c_str()));
	// An array shorter than the uniform is accepted: 0.25 and 0.75 are stored and the other two
	// components read as 0.
	EXPECT_EQ("0.25,0.75,0,0", Eval((std::string(kJoin) + "effect.lightColor = { 0.25, 0.75 } return join( effect.lightColor )").c_str()));
	EXPECT_GE(paint.invalidations, 2);

	ASSERT_TRUE(Attach("filter.chromaKey"));
	// The value is kept as a float, and Lua prints the nearest float to 0.4 with 14 significant
	// digits.
	EXPECT_EQ("0.40000000596046", Eval("return effect.sensitivity"));
}

TEST_F(ShaderParameterTest, UniformWithoutDefaultIsMadeOnFirstAssignment)
{
	Define("{ category = 'filter', name = 'late', uniformData = { { name = 'offset', type = 'vec2', index = 1 } } }");
	ASSERT_TRUE(Attach("filter.custom.late"));
	// Drop the slot the definition made, as a plug-in's data could, to see it come back typed.
	Vyr::ShaderData fresh(shader->GetResource());
	EXPECT_EQ(nullptr, fresh.GetUniform(1));
	fresh.PushProxy(L);
	lua_setglobal(L, "fresh");
	// Two numbers come back rather than four because the new uniform takes its vec2 type from the
	// effect's definition.
	EXPECT_EQ("3,4", Eval((std::string(kJoin) + "fresh.offset = { 3, 4 } return join( fresh.offset )").c_str()));
	ASSERT_NE(nullptr, fresh.GetUniform(1));
	EXPECT_EQ(Vyr::Uniform::kVec2, fresh.GetUniform(1)->GetDataType());
	// The global "fresh" still refers to the proxy when this local object is destroyed, so the
	// link is cut first.
	fresh.DetachProxy();
}

TEST_F(ShaderParameterTest, ProxiesOutliveNothing)
{
	ASSERT_TRUE(Attach("filter.brightness"));
	shader.reset();
	// The assignment must not raise an error either, or the chunk would never reach its return.
	EXPECT_EQ("nil", Eval("effect.intensity = 1 return effect.intensity")) << "a proxy whose shader went answers nothing";
	ASSERT_TRUE(Attach("filter.brightness"));
	lua_pushnil(L);
	lua_setglobal(L, "effect");
	// With the global cleared, the test holds no reference to the proxy, so a full collection can
	// take it while the shader lives on.
	lua_gc(L, LUA_GCCOLLECT, 0);
	// The collected proxy is replaced by a new one on the next push.
	shader->PushProxy(L);
	lua_setglobal(L, "effect");
	EXPECT_EQ("0", Eval("return effect.intensity"));
}

TEST_F(ShaderParameterTest, UniformsGoToThePaintWhenTheShaderGoes)
{
	ASSERT_TRUE(Attach("generator.checkerboard"));
	// Fetched before the reset and used afterwards for comparison; the paint has not deleted it
	// yet.
	Vyr::Uniform* first = shader->GetData()->GetUniform(0);
	shader.reset();
	ASSERT_EQ(4u, paint.released.size());
	EXPECT_EQ(first, paint.released[0]);
}

TEST_F(ShaderParameterTest, DataTypeParametersGoThroughItsCallbacks)
{
	// Static because the callbacks become plain C function pointers, so their lambdas cannot
	// capture a local.
	static int stored = 0;
	OrvaneEffectDataType dataType = {};
	dataType.size = sizeof(dataType);
	dataType.getIndex = [](const char* name) -> int32_t
	{ return 0 == strcmp(name, "count") ? 0 : (0 == strcmp(name, "broken") ? 1 : -1); };
	// Index 1, "broken", takes the failure path: it leaves a message on the stack and sets
	// hadError. The message ends up in the log, and the script reads nil.
	dataType.getData = [](lua_State* S, int index, void*, int* hadError) -> int32_t
	{
		if (1 == index)
		{
			lua_pushstring(S, "no such value");
			*hadError = 1;
			return 1;
		}
		lua_pushinteger(S, stored);
		return 1;
	};
	dataType.setData = [](lua_State* S, int, int valueIndex, void*, int*, int*) -> int
	{
		stored = (int)lua_tointeger(S, valueIndex);
		return 1;
	};
	ASSERT_TRUE(factory->RegisterDataType("counter", &dataType));
	Define("{ category = 'filter', name = 'counted', dataType = 'counter' }");
	ASSERT_TRUE(Attach("filter.custom.counted"));
	EXPECT_EQ("7", Eval("effect.count = 7 return effect.count"));
	EXPECT_EQ(7, stored);
	EXPECT_EQ("nil", Eval("return effect.broken"));
	EXPECT_TRUE(log.Contains("Error in 'getData()': no such value"));
}

} // namespace
