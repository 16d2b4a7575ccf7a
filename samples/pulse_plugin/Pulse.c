/* The "pulse" plug-in: pulse.newCircle([parent,] x, y, radius) makes a circle that pulses
   and answers taps only inside the circle as it is drawn at the moment. Its draw callback
   advances the pulse of each circle as it is drawn; the scale reaches the circle from an
   "enterFrame" listener, and its hit-test callback measures taps against it. The circle's
   effect draws it a second time first, moved and darkened, as its shadow.
   pulse.newRings(size) makes a texture of rings whose pixels the plug-in computes. */
#include "orvane/OrvaneObjects.h"
#include "orvane/OrvaneRenderer.h"

#include "lauxlib.h"
#include "lua.h"

#include <math.h>
#include <stdlib.h>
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

/* The shadow: the effect's draw callback draws the circle once more before the engine does,
   through writers that move every vertex and darken its colour. */
enum
{
	kShadowOffset = 10
};

static void ShadowPosition(void* destination, const void* source, const OrvaneGeometryWriterLayout* layout, unsigned first,
	unsigned count)
{
	unsigned i;
	(void)first;
	for (i = 0; i < count; i++)
	{
		const float* from = (const float*)((const unsigned char*)source + (size_t)i * layout->sourceStride);
		float* to = (float*)((unsigned char*)destination + (size_t)i * layout->stride);
		to[0] = from[0] + kShadowOffset;
		to[1] = from[1] + kShadowOffset;
		to[2] = from[2];
	}
}

static void ShadowColor(void* destination, const void* source, const OrvaneGeometryWriterLayout* layout, unsigned first,
	unsigned count)
{
	unsigned i;
	(void)source, (void)first;
	for (i = 0; i < count; i++)
	{
		/* Premultiplied: half-transparent black. */
		unsigned char* color = (unsigned char*)destination + (size_t)i * layout->stride;
		color[0] = color[1] = color[2] = 0;
		color[3] = 128;
	}
}

static void ShadowBeforeDraw(void* shader, void* data, void* renderer, void* renderData)
{
	(void)data;
	/* Writers given here apply to this callback's draws only. */
	OrvaneGeometrySetComponentWriter(renderer, "position", ShadowPosition, NULL, 0);
	OrvaneGeometrySetComponentWriter(renderer, "color", ShadowColor, NULL, 0);
	OrvaneShaderRawDraw(shader, renderData, renderer);
}

static const char kShadowEffect[] = "filter.pulse.shadow";

/* Registers the effect data type and defines the effect that uses it, from Lua. */
static void DefineShadowEffect(lua_State* L)
{
	static OrvaneEffectDataType shadow;
	memset(&shadow, 0, sizeof(shadow));
	shadow.size = sizeof(shadow);
	shadow.onBeforeDraw = ShadowBeforeDraw;
	if (!OrvaneShaderRegisterEffectDataType(L, "pulse.shadow", &shadow))
	{
		return;
	}
	lua_getglobal(L, "graphics");
	lua_getfield(L, -1, "defineEffect");
	lua_newtable(L);
	lua_pushliteral(L, "filter");
	lua_setfield(L, -2, "category");
	lua_pushliteral(L, "pulse");
	lua_setfield(L, -2, "group");
	lua_pushliteral(L, "shadow");
	lua_setfield(L, -2, "name");
	lua_pushliteral(L, "pulse.shadow");
	lua_setfield(L, -2, "dataType");
	lua_pushliteral(L, "P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )\n"
					   "{\n\treturn OrvaneColorScale( texture2D( u_FillSampler0, texCoord ) );\n}\n");
	lua_setfield(L, -2, "fragment");
	lua_call(L, 1, 0);
	lua_pop(L, 1);
}

/* The rings texture: concentric rings, computed once, handed out until the texture goes. */
typedef struct Rings
{
	unsigned size;
	unsigned char* pixels;
} Rings;

static unsigned RingsSize(void* context)
{
	return ((Rings*)context)->size;
}

static const void* RingsPixels(void* context)
{
	Rings* rings = (Rings*)context;
	const float center = 0.5f * (float)rings->size;
	unsigned x, y;
	if (rings->pixels)
	{
		return rings->pixels;
	}
	rings->pixels = (unsigned char*)malloc((size_t)rings->size * rings->size * 4);
	if (!rings->pixels)
	{
		return NULL;
	}
	for (y = 0; y < rings->size; y++)
	{
		for (x = 0; x < rings->size; x++)
		{
			const float dx = (float)x + 0.5f - center, dy = (float)y + 0.5f - center;
			const int ring = (int)(sqrtf(dx * dx + dy * dy) / (center / 4));
			unsigned char* pixel = rings->pixels + ((size_t)y * rings->size + x) * 4;
			/* Opaque gold and teal rings inside the circle, clear outside it. */
			const int inside = ring < 4;
			pixel[0] = (unsigned char)(inside ? (ring % 2 ? 0x20 : 0xf0) : 0);
			pixel[1] = (unsigned char)(inside ? (ring % 2 ? 0xa0 : 0xc0) : 0);
			pixel[2] = (unsigned char)(inside ? (ring % 2 ? 0xa0 : 0x30) : 0);
			pixel[3] = (unsigned char)(inside ? 0xff : 0);
		}
	}
	return rings->pixels;
}

static void RingsFinalize(void* context)
{
	Rings* rings = (Rings*)context;
	free(rings->pixels);
	free(rings);
}

/* pulse.newRings(size): a texture object; its filename and baseDir name it to display.newImage. */
static int NewRings(lua_State* L)
{
	const lua_Integer size = luaL_checkinteger(L, 1);
	OrvaneExternalTextureCallbacks callbacks;
	Rings* rings;
	luaL_argcheck(L, size >= 8 && size <= 1024, 1, "a size from 8 to 1024");
	rings = (Rings*)calloc(1, sizeof(Rings));
	if (!rings)
	{
		return luaL_error(L, "pulse: out of memory");
	}
	rings->size = (unsigned)size;
	memset(&callbacks, 0, sizeof(callbacks));
	callbacks.size = sizeof(callbacks);
	callbacks.width = RingsSize;
	callbacks.height = RingsSize;
	callbacks.bitmap = RingsPixels;
	callbacks.finalize = RingsFinalize;
	if (!OrvaneExternalPushTexture(L, &callbacks, rings))
	{
		free(rings);
		return 0;
	}
	return 1;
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
	lua_getfield(L, 1, "fill");
	if (lua_istable(L, -1) || lua_isuserdata(L, -1))
	{
		lua_pushstring(L, kShadowEffect);
		lua_setfield(L, -2, "effect");
	}
	lua_pop(L, 1);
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
	DefineShadowEffect(L);
	lua_newtable(L);
	lua_pushinteger(L, stream);
	lua_pushcclosure(L, NewCircle, 1);
	lua_setfield(L, -2, "newCircle");
	lua_pushcfunction(L, NewRings);
	lua_setfield(L, -2, "newRings");
	return 1;
}
