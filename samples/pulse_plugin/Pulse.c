/* The "pulse" plug-in: pulse.newCircle([parent,] x, y, radius) makes a circle that pulses
   and answers taps only inside the circle as it is drawn at the moment. Its draw callback
   advances the pulse of each circle as it is drawn; the scale reaches the circle from an
   "enterFrame" listener, and its hit-test callback measures taps against it. */
#include "orvane/OrvaneObjects.h"

#include "lauxlib.h"
#include "lua.h"

#include <math.h>
#include <string.h>

#define PULSE_EXPORT __attribute__((visibility("default")))

enum
{
	kFramesPerPulse = 30
};

/* A Lua userdata kept in the circle's table, so it lives as long as the circle can be drawn. */
typedef struct Pulse
{
	float radius;
	float scale;
	/* The circle's centre in content space, as its last transform update put it. */
	float centerX, centerY;
	unsigned frames;
	int finalized;
} Pulse;

static void Draw(OrvaneObjectHandle circle, void* userData, void* renderer)
{
	Pulse* pulse = (Pulse*)userData;
	(void)renderer;
	pulse->frames++;
	pulse->scale = 1.0f + 0.2f * sinf((float)pulse->frames * 6.2831853f / kFramesPerPulse);
	/* The next frame draws again, so the pulse goes on while nothing else changes. */
	OrvaneObjectInvalidate(circle);
}

static void DidUpdateTransform(OrvaneObjectHandle circle, void* userData, float* matrix)
{
	Pulse* pulse = (Pulse*)userData;
	(void)circle;
	pulse->centerX = matrix[2];
	pulse->centerY = matrix[5];
}

/* Inside the circle as drawn now: the engine is not asked. */
static void HitTest(OrvaneObjectHandle circle, void* userData, float x, float y, int* hit)
{
	const Pulse* pulse = (const Pulse*)userData;
	const float dx = x - pulse->centerX;
	const float dy = y - pulse->centerY;
	const float radius = pulse->radius * pulse->scale;
	(void)circle;
	*hit = dx * dx + dy * dy <= radius * radius;
}

/* The listener below stops after the object is gone. */
static void Finalize(OrvaneObjectHandle circle, void* userData)
{
	(void)circle;
	((Pulse*)userData)->finalized = 1;
}

/* The circle's "enterFrame": gives it the scale of the pulse. */
static int EnterFrame(lua_State* L)
{
	Pulse* pulse;
	lua_getfield(L, 1, "_pulse");
	pulse = (Pulse*)lua_touserdata(L, -1);
	lua_pop(L, 1);
	if (!pulse)
	{
		return 0;
	}
	if (pulse->finalized)
	{
		lua_getglobal(L, "Runtime");
		lua_getfield(L, -1, "removeEventListener");
		lua_insert(L, -2);
		lua_pushliteral(L, "enterFrame");
		lua_pushvalue(L, 1);
		lua_call(L, 3, 0);
		lua_pushnil(L);
		lua_setfield(L, 1, "_pulse");
		return 0;
	}
	lua_pushnumber(L, pulse->scale);
	lua_setfield(L, 1, "xScale");
	lua_pushnumber(L, pulse->scale);
	lua_setfield(L, 1, "yScale");
	return 0;
}

/* The method stream is the function's upvalue. */
static int NewCircle(lua_State* L)
{
	OrvaneObjectsStream stream;
	const int radiusIndex = lua_istable(L, 1) ? 4 : 3;
	const float radius = (float)luaL_checknumber(L, radiusIndex);
	Pulse* pulse = (Pulse*)lua_newuserdata(L, sizeof(Pulse));
	int pulseRef;
	memset(pulse, 0, sizeof(*pulse));
	pulse->radius = radius;
	pulse->scale = 1.0f;
	/* Held while the push takes the stack for the circle's table. */
	pulseRef = luaL_ref(L, LUA_REGISTRYINDEX);
	memset(&stream, 0, sizeof(stream));
	stream.reference = (int32_t)lua_tointeger(L, lua_upvalueindex(1));
	stream.isReference = 1;
	if (!OrvaneObjectsPushCircle(L, pulse, &stream))
	{
		luaL_unref(L, LUA_REGISTRYINDEX, pulseRef);
		return 0;
	}
	lua_rawgeti(L, LUA_REGISTRYINDEX, pulseRef);
	luaL_unref(L, LUA_REGISTRYINDEX, pulseRef);
	lua_setfield(L, 1, "_pulse");
	lua_pushcfunction(L, EnterFrame);
	lua_setfield(L, 1, "enterFrame");
	lua_getglobal(L, "Runtime");
	lua_getfield(L, -1, "addEventListener");
	lua_insert(L, -2);
	lua_pushliteral(L, "enterFrame");
	lua_pushvalue(L, 1);
	lua_call(L, 3, 0);
	return 1;
}

PULSE_EXPORT int luaopen_pulse(lua_State* L)
{
	OrvaneObjectsMethod draw, transform, hitTest, finalize;
	int stream;
	memset(&draw, 0, sizeof(draw));
	memset(&transform, 0, sizeof(transform));
	memset(&hitTest, 0, sizeof(hitTest));
	memset(&finalize, 0, sizeof(finalize));
	draw.methodId = kOrvaneObjectsMethodDraw;
	draw.plain.before = (OrvaneObjectsCallback)Draw;
	draw.next = &transform;
	transform.methodId = kOrvaneObjectsMethodDidUpdateTransform;
	transform.plain.after = (OrvaneObjectsCallback)DidUpdateTransform;
	transform.next = &hitTest;
	/* The callback's answer is the answer: a miss returns at once, a hit skips the engine. */
	hitTest.methodId = kOrvaneObjectsMethodHitTest;
	hitTest.answer.before = (OrvaneObjectsCallback)HitTest;
	hitTest.answer.skipEngineOperation = 1;
	hitTest.next = &finalize;
	finalize.methodId = kOrvaneObjectsMethodFinalize;
	finalize.single.callback = (OrvaneObjectsCallback)Finalize;
	/* The engine copies the list: it may live on this stack. */
	stream = OrvaneObjectsBuildMethodStream(L, &draw);
	if (stream < 0)
	{
		return luaL_error(L, "pulse: the method stream was refused");
	}
	lua_newtable(L);
	lua_pushinteger(L, stream);
	lua_pushcclosure(L, NewCircle, 1);
	lua_setfield(L, -2, "newCircle");
	return 1;
}
