/*
 * Checks the functions that remap an effect's time: modulo, pingpong and sine. Make turns Lua
 * table text into a transform, and Apply stores a time in a scalar uniform, lets the transform
 * rewrite it in place and reads it back. Further checks cover the warnings for bad parameters, the
 * result cached per timestamp, the way back into a Lua table, and which effects keep a transform
 * at all.
 */
#include "ShaderFactoryFixture.h"

#include "Display/Shader/Vyr_Shader.h"
#include "Renderer/Vyr_ShaderResource.h"
#include "Renderer/Vyr_TimeTransform.h"
#include "Renderer/Vyr_Uniform.h"

#include <cmath>

namespace
{

using Vyr::TimeTransform;

class TimeTransformTest : public ShaderFactoryTest
{
protected:
	TimeTransform Make(const char* table)
	{
		Push((std::string("return ") + table).c_str());
		TimeTransform transform;
		// The name is looked up first because Initialize needs it as an argument. Both read the
		// table at the top of the stack, so it is popped after the second call.
		const char* func = TimeTransform::FindFunc(L, -1, "graphics.defineEffect()");
		transform.Initialize(L, -1, "graphics.defineEffect()", func);
		lua_pop(L, 1);
		return transform;
	}

	// The transform is taken by value: Apply caches its result, and working on a copy leaves the
	// caller's untouched, so timestamp 1 can be used again.
	static float Apply(TimeTransform transform, float t)
	{
		Vyr::Uniform time(nullptr, Vyr::Uniform::kScalar);
		time.SetValue(t);
		EXPECT_TRUE(transform.Apply(&time, nullptr, 1));
		float value = 0.f;
		time.GetValue(value);
		return value;
	}
};

TEST_F(TimeTransformTest, FunctionsMapTheTime)
{
	const float pi = 3.14159265f;
	struct Case
	{
		const char* table;
		float t;
		float expected;
	};
	// With range 2, modulo takes 5 to 1, while pingpong rises to 2 and falls back: 1.5 stays, 3
	// gives 2 - 1 = 1 and 4 gives 0. A sine of period 4 peaks after a quarter, so t = 1 yields the
	// amplitude 3. Without parameters the range is 1 and the sine's period is 2 pi.
	const Case cases[] =
		{
			{"{ func = 'modulo', range = 2 }", 5.f, 1.f},
			{"{ func = 'modulo' }", 2.5f, 0.5f},
			{"{ func = 'pingpong', range = 2 }", 3.f, 1.f},
			{"{ func = 'pingpong', range = 2 }", 4.f, 0.f},
			{"{ func = 'pingpong', range = 2 }", 1.5f, 1.5f},
			{"{ func = 'sine' }", pi / 2.f, 1.f},
			{"{ func = 'sine', amplitude = 3, period = 4, shift = 0 }", 1.f, 3.f},
			{"{ func = 'sine', shift = 3.14159265 }", 0.f, 0.f},
		};
	for (const Case& entry : cases)
	{
		EXPECT_NEAR(entry.expected, Apply(Make(entry.table), entry.t), 1e-4) << entry.table << " at " << entry.t;
	}
	EXPECT_EQ("", log.text);
}

TEST_F(TimeTransformTest, InvalidParametersWarnAndKeepDefaults)
{
	struct Case
	{
		const char* table;
		const char* warning;
		float t;
		float expected;
	};
	// The expected values come from the defaults. With range 1, modulo takes 2.5 to 0.5, and
	// pingpong turns back at 1 and takes 1.5 to 0.5.
	const Case cases[] =
		{
			{"{ func = 'modulo', range = -5 }", "graphics.defineEffect() ignoring invalid 'range' parameter for modulo time transform (must be positive number)", 2.5f, 0.5f},
			{"{ func = 'pingpong', range = 'long' }", "graphics.defineEffect() ignoring invalid 'range' parameter for pingpong time transform (expected number but got string)", 1.5f, 0.5f},
			{"{ func = 'sine', period = 0 }", "graphics.defineEffect() ignoring invalid 'period' parameter for sine time transform (must be positive number)", 3.14159265f / 2.f, 1.f},
		};
	for (const Case& entry : cases)
	{
		log.text.clear();
		const TimeTransform transform = Make(entry.table);
		EXPECT_TRUE(log.Contains(entry.warning)) << log.text;
		EXPECT_NEAR(entry.expected, Apply(transform, entry.t), 1e-4) << entry.table;
	}

	log.text.clear();
	EXPECT_FALSE(Make("{ func = 'square' }").HasFunc());
	EXPECT_TRUE(log.Contains("graphics.defineEffect() ignoring unknown square time transform"));
	log.text.clear();
	// A table without a func is not an error: it gives no transform and no warning, unlike the
	// unknown name above.
	EXPECT_FALSE(Make("{ range = 3 }").HasFunc());
	EXPECT_EQ("", log.text);
}

TEST_F(TimeTransformTest, OneApplicationPerTimestamp)
{
	TimeTransform transform = Make("{ func = 'modulo', range = 10 }");
	Vyr::Uniform time(nullptr, Vyr::Uniform::kScalar);
	time.SetValue(25.f);
	float raw = 0.f;
	// 25 modulo 10 leaves 5 in the uniform, and the untransformed 25 goes to raw.
	ASSERT_TRUE(transform.Apply(&time, &raw, 7));
	EXPECT_FLOAT_EQ(25.f, raw);
	// The uniform already holds 5: a second application would make no change here, so
	// set it back to see that the cached value is written instead.
	time.SetValue(99.f);
	// Same timestamp 7, so the cached 5 is written; computing afresh from 99 would give 9. The raw
	// value also stays 25.
	ASSERT_TRUE(transform.Apply(&time, &raw, 7));
	float value = 0.f;
	time.GetValue(value);
	EXPECT_FLOAT_EQ(5.f, value);
	EXPECT_FLOAT_EQ(25.f, raw);

	EXPECT_FALSE(transform.Apply(nullptr, &raw, 8));
	EXPECT_FALSE(TimeTransform().Apply(&time, &raw, 9));
}

TEST_F(TimeTransformTest, PushDefaultAndEquality)
{
	const TimeTransform sine = Make("{ func = 'sine', amplitude = 2, period = 4, shift = 1 }");
	sine.Push(L);
	// Each push moves the table one place down, hence -1, -2 and -3 for the same table. Afterwards
	// func is at -3, period at -2 and amplitude at -1.
	lua_getfield(L, -1, "func");
	lua_getfield(L, -2, "period");
	lua_getfield(L, -3, "amplitude");
	EXPECT_STREQ("sine", lua_tostring(L, -3));
	EXPECT_NEAR(4.0, lua_tonumber(L, -2), 1e-5);
	EXPECT_NEAR(2.0, lua_tonumber(L, -1), 1e-5);
	// Three fields and the table itself.
	lua_pop(L, 4);
	// A transform without a function still pushes one value, nil, so the caller's pop count stays
	// fixed.
	TimeTransform().Push(L);
	EXPECT_TRUE(lua_isnil(L, -1));
	lua_pop(L, 1);

	TimeTransform fast;
	fast.SetDefault(true);
	TimeTransform slow;
	slow.SetDefault(false);
	EXPECT_EQ(TimeTransform::kPingPong, fast.fFunc);
	// For pingpong, fArg1 holds the range.
	EXPECT_FLOAT_EQ(18000.f, fast.fArg1);
	EXPECT_FLOAT_EQ(50.f, slow.fArg1);
	EXPECT_FALSE(TimeTransform::Equal(&fast, &slow));
	EXPECT_TRUE(TimeTransform::Equal(&sine, &sine));
	EXPECT_FALSE(TimeTransform::Equal(&sine, nullptr));
}

TEST_F(TimeTransformTest, EffectsReadTheirTransformOnlyWhenTimeDependent)
{
	// Both effects carry the same transform; isTimeDependent is the one setting that decides
	// whether the resource keeps it.
	Define("{ category = 'filter', name = 'pulse', isTimeDependent = true, timeTransform = { func = 'pingpong', range = 3 } }");
	Define("{ category = 'filter', name = 'still', timeTransform = { func = 'pingpong', range = 3 } }");
	std::unique_ptr<Vyr::Shader> pulse(factory->NewShader(Vyr::ShaderName("filter.custom.pulse")));
	std::unique_ptr<Vyr::Shader> still(factory->NewShader(Vyr::ShaderName("filter.custom.still")));
	ASSERT_TRUE(pulse && still);
	const TimeTransform* transform = pulse->GetResource()->GetTimeTransform();
	ASSERT_NE(nullptr, transform);
	EXPECT_EQ(TimeTransform::kPingPong, transform->fFunc);
	EXPECT_FLOAT_EQ(3.f, transform->fArg1);
	EXPECT_EQ(nullptr, still->GetResource()->GetTimeTransform());
}

} // namespace
