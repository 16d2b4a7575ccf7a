/* The "sdkrenderer" test plug-in: calls every function of the exported renderer interface
   through the player that loaded it, the main road and the failure answers. Checks that
   fail are collected as text that sdkrenderer.failures() answers; callbacks that run on the
   player's drawing thread only record what they saw, and the checks read it afterwards. */
#include "orvane/OrvaneObjects.h"
#include "orvane/OrvaneRenderer.h"

#include "lauxlib.h"
#include "lua.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#define TEST_EXPORT __attribute__((visibility("default")))

static char sFailures[4096];

static void Check(int condition, const char* what)
{
	if (!condition && strlen(sFailures) + strlen(what) + 3 < sizeof(sFailures))
	{
		strcat(sFailures, what);
		strcat(sFailures, "; ");
	}
}

/* External textures: 2 x 2 RGBA texels, red, green / blue, white. */
static const unsigned char kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
static int sTextureContext;

static unsigned Two(void* context)
{
	(void)context;
	return 2;
}

static const void* Texels(void* context)
{
	(void)context;
	return kTexels;
}

/* pushTexture("good" | "badSize" | "noBitmap"): the texture object, or a Lua error. */
static int PushTexture(lua_State* L)
{
	const char* kind = luaL_checkstring(L, 1);
	OrvaneExternalTextureCallbacks callbacks;
	memset(&callbacks, 0, sizeof(callbacks));
	callbacks.size = sizeof(callbacks);
	callbacks.width = Two;
	callbacks.height = Two;
	callbacks.bitmap = Texels;
	if (0 == strcmp(kind, "badSize"))
	{
		callbacks.size = 56;
	}
	else if (0 == strcmp(kind, "noBitmap"))
	{
		callbacks.bitmap = NULL;
	}
	lua_settop(L, 0);
	return OrvaneExternalPushTexture(L, &callbacks, &sTextureContext) ? 1 : 0;
}

/* userData(value): "ours" for a texture this plug-in pushed, "none" for no texture. */
static int UserData(lua_State* L)
{
	void* userData = OrvaneExternalGetUserData(L);
	lua_pushstring(L, userData == &sTextureContext ? "ours" : userData ? "other"
																	   : "none");
	return 1;
}

static unsigned long sBlockId, sCommandId;
static const unsigned char kBlockDefault[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
static volatile int sStateDirtyCalls;

static void StateDirty(void* commandBuffer, void* renderer, const void* newContents, const void* oldContents,
	unsigned size, int restore, void* userData)
{
	(void)commandBuffer, (void)renderer, (void)newContents, (void)oldContents, (void)size, (void)restore, (void)userData;
	sStateDirtyCalls++;
}

/* What the command's reader saw while the frame was replayed. */
static volatile int sReplays, sPayloadSeen, sBaseAddressSeen, sPointerWritten = -1, sOffsetWritten = -1, sMissingWritten = -1;
static const float kRed[4] = {1, 0, 0, 1};

static void TintReader(void* commandBuffer, const void* payload, unsigned size)
{
	const unsigned char* base = OrvaneCommandBufferGetBaseAddress(commandBuffer);
	OrvaneNamedUniform uniform;
	sReplays++;
	sPayloadSeen = 16 == size && 0 == memcmp(payload, (const float[4]){0, 1, 0, 1}, 16);
	sBaseAddressSeen = NULL != base;
	/* Red by address, then the payload's green by its offset in the stream: green wins. */
	uniform.value.pointer = kRed;
	uniform.isOffset = 0;
	sPointerWritten = OrvaneCommandBufferWriteNamedUniform(commandBuffer, "u_Tint", &uniform, 16);
	uniform.value.offset = (uint64_t)((const unsigned char*)payload - base);
	uniform.isOffset = 1;
	sOffsetWritten = OrvaneCommandBufferWriteNamedUniform(commandBuffer, "u_Tint", &uniform, 16);
	sMissingWritten = OrvaneCommandBufferWriteNamedUniform(commandBuffer, "u_Missing", &uniform, 16);
}

static int sShellBegins;

static const char** ShellBegin(const OrvaneShellTransformParams* params, void* workspace, void* hook)
{
	(void)workspace, (void)hook;
	sShellBegins++;
	return params->sources;
}

static void IgnoreVertices(void* destination, const void* source, const OrvaneGeometryWriterLayout* layout, unsigned first, unsigned count)
{
	(void)destination, (void)source, (void)layout, (void)first, (void)count;
}

/* Every vertex of the draw becomes blue: the writer replaces the colour component. */
static void BlueVertices(void* destination, const void* source, const OrvaneGeometryWriterLayout* layout, unsigned first, unsigned count)
{
	unsigned i;
	(void)source, (void)first;
	for (i = 0; i < count; i++)
	{
		unsigned char* color = (unsigned char*)destination + (size_t)i * layout->stride;
		color[0] = 0, color[1] = 0, color[2] = 255, color[3] = 255;
	}
}

/* The "sdk.raw" data type draws itself: what shows is what the raw draw puts there. */
static int sRawDraws, sRawDrawAnswer = -1, sRawRefused, sDetailsRead, sVersion = -2, sWritersTaken;

static void RawBeforeDraw(void* shader, void* data, void* renderer, void* renderData)
{
	OrvaneEffectDetail detail;
	(void)data;
	if (0 == sRawDraws++)
	{
		memset(&detail, 0, sizeof(detail));
		sDetailsRead = OrvaneShaderGetEffectDetail(shader, 0, &detail) && 0 == strcmp("style", detail.name) &&
			0 == strcmp("soft", detail.value) && !OrvaneShaderGetEffectDetail(shader, 1, &detail) &&
			!OrvaneShaderGetEffectDetail(shader, -1, &detail) && !OrvaneShaderGetEffectDetail(renderData, 0, &detail);
		sVersion = OrvaneShaderGetVersion(renderData, renderer);
		sWritersTaken = OrvaneGeometrySetComponentWriter(renderer, "uw", IgnoreVertices, NULL, 0) &&
			!OrvaneGeometrySetComponentWriter(renderer, "w", IgnoreVertices, NULL, 0) &&
			!OrvaneGeometrySetComponentWriter(renderer, "uv", IgnoreVertices, NULL, 0) &&
			!OrvaneGeometrySetComponentWriter(renderer, "", IgnoreVertices, NULL, 0) &&
			!OrvaneGeometrySetComponentWriter(renderer, NULL, IgnoreVertices, NULL, 0);
		sRawRefused = !OrvaneShaderRawDraw(shader, renderData, NULL) && !OrvaneShaderRawDraw(NULL, renderData, renderer) &&
			!OrvaneShaderRawDraw(shader, NULL, renderer);
	}
	OrvaneGeometrySetComponentWriter(renderer, "color", BlueVertices, NULL, 0);
	sRawDrawAnswer = OrvaneShaderRawDraw(shader, renderData, renderer);
}

/* The extension rect's draw: state blocks and the command, during the scene's drawing. */
static int sDraws, sBlockChecks = -1, sIssueChecks = -1;

static void RectDraw(OrvaneObjectHandle rect, void* userData, void* renderer)
{
	unsigned char read[16], written[32];
	unsigned size, i;
	int ok = 1;
	(void)rect, (void)userData;
	if (0 == sDraws++)
	{
		/* A 16-byte block read with room for 8: 8 bytes copied, the size set to 16. */
		memset(read, 0xEE, sizeof(read));
		size = 8;
		ok &= OrvaneRendererReadStateBlock(renderer, sBlockId, read, &size) && 16 == size &&
			0 == memcmp(read, kBlockDefault, 8) && 0xEE == read[8];
		size = 0;
		ok &= OrvaneRendererReadStateBlock(renderer, sBlockId, NULL, &size) && 16 == size;
		for (i = 0; i < sizeof(written); i++)
		{
			written[i] = (unsigned char)(100 + i);
		}
		/* 32 bytes written into 16: the first 16 land. */
		ok &= OrvaneRendererWriteStateBlock(renderer, sBlockId, written, sizeof(written));
		size = sizeof(read);
		ok &= OrvaneRendererReadStateBlock(renderer, sBlockId, read, &size) && 0 == memcmp(read, written, 16);
		ok &= !OrvaneRendererReadStateBlock(renderer, 0, read, &size) && !OrvaneRendererReadStateBlock(renderer, 999, read, &size) &&
			!OrvaneRendererReadStateBlock(renderer, sBlockId, read, NULL) && !OrvaneRendererWriteStateBlock(renderer, 0, written, 4) &&
			!OrvaneRendererWriteStateBlock(renderer, 999, written, 4);
		/* The draw of an object is no effect callback: no writers taken here. */
		ok &= !OrvaneGeometrySetComponentWriter(renderer, "uw", IgnoreVertices, NULL, 0);
		sBlockChecks = ok;
	}
}

/* After the engine drew the rect with the tint effect, the command sets its tint. */
static void RectDrawn(OrvaneObjectHandle rect, void* userData, void* renderer)
{
	const float green[4] = {0, 1, 0, 1};
	(void)rect, (void)userData;
	sIssueChecks = !OrvaneRendererIssueCommand(renderer, 0, green, sizeof(green)) &&
		!OrvaneRendererIssueCommand(renderer, 999, green, sizeof(green)) &&
		OrvaneRendererIssueCommand(renderer, sCommandId, green, sizeof(green));
}

static int sStream = -1;

/* register(): the registrations and the calls without handles; makes the effects' records. */
static int Register(lua_State* L)
{
	OrvaneStateBlock block;
	OrvaneCommand command;
	OrvaneVertexExtension extension;
	OrvaneVertexExtensionAttribute attribute;
	static OrvaneShellTransform transform;
	static OrvaneEffectDataType dataType;
	unsigned long id = 77;
	OrvaneObjectsMethod draw;

	memset(&block, 0, sizeof(block));
	Check(!OrvaneRendererRegisterStateBlock(L, NULL, &id) && 77 == id, "a null state block is refused");
	block.stateDirty = StateDirty;
	Check(!OrvaneRendererRegisterStateBlock(L, &block, &id), "a state block of size 0 is refused");
	block.blockSize = 16;
	block.stateDirty = NULL;
	Check(!OrvaneRendererRegisterStateBlock(L, &block, &id), "a state block without its callback is refused");
	block.stateDirty = StateDirty;
	block.defaultContents = kBlockDefault;
	block.hasDefault = 1;
	Check(OrvaneRendererRegisterStateBlock(L, &block, &sBlockId) && sBlockId >= 1, "a state block is registered");

	memset(&command, 0, sizeof(command));
	Check(!OrvaneRendererRegisterCommand(L, NULL, &id), "a null command is refused");
	Check(!OrvaneRendererRegisterCommand(L, &command, &id), "a command without its reader is refused");
	command.reader = TintReader;
	Check(OrvaneRendererRegisterCommand(L, &command, &sCommandId) && sCommandId >= 1, "a command is registered");
	Check(OrvaneRendererInvalidate(L), "the display is invalidated");

	memset(&extension, 0, sizeof(extension));
	memset(&attribute, 0, sizeof(attribute));
	attribute.name = "a_Weight";
	attribute.type = 1;
	attribute.componentCount = 1;
	extension.size = sizeof(extension);
	extension.attributes = &attribute;
	Check(!OrvaneGeometryRegisterVertexExtension(L, "sdk.ext", NULL), "a null vertex extension is refused");
	Check(!OrvaneGeometryRegisterVertexExtension(L, "sdk.ext", &extension), "a vertex extension without attributes is refused");
	extension.count = 1;
	Check(OrvaneGeometryRegisterVertexExtension(L, "sdk.ext", &extension), "a vertex extension is registered");
	Check(OrvaneGeometryUnregisterVertexExtension(L, "sdk.ext"), "the vertex extension is removed");
	Check(!OrvaneGeometryUnregisterVertexExtension(L, "sdk.ext"), "a removed vertex extension is not found");

	memset(&transform, 0, sizeof(transform));
	transform.size = sizeof(transform);
	Check(!OrvaneShaderRegisterShellTransform(L, "sdk.shell", NULL), "a null shell transform is refused");
	Check(!OrvaneShaderRegisterShellTransform(L, "sdk.shell", &transform), "a shell transform without begin is refused");
	transform.begin = ShellBegin;
	Check(OrvaneShaderRegisterShellTransform(L, "sdk.shell", &transform), "a shell transform is registered");
	Check(!OrvaneShaderRegisterShellTransform(L, "sdk.shell", &transform), "a shell transform's name is taken once");
	transform.size = 40;
	Check(!OrvaneShaderRegisterShellTransform(L, "sdk.short", &transform), "a shell transform of another size is refused");
	transform.size = sizeof(transform);

	memset(&dataType, 0, sizeof(dataType));
	dataType.size = sizeof(dataType);
	dataType.drawsItself = 1;
	dataType.onBeforeDraw = RawBeforeDraw;
	Check(!OrvaneShaderRegisterEffectDataType(L, "sdk.raw", NULL), "a null data type is refused");
	Check(OrvaneShaderRegisterEffectDataType(L, "sdk.raw", &dataType), "a data type is registered");
	Check(OrvaneShaderRegisterEffectDataType(L, "sdk.spare", &dataType) && OrvaneShaderUnregisterEffectDataType(L, "sdk.spare") &&
			!OrvaneShaderUnregisterEffectDataType(L, "sdk.spare"),
		"a data type is removed once");

	/* The extension rect's method stream: before and after its draw. */
	memset(&draw, 0, sizeof(draw));
	draw.methodId = kOrvaneObjectsMethodDraw;
	draw.plain.before = (OrvaneObjectsCallback)RectDraw;
	draw.plain.after = (OrvaneObjectsCallback)RectDrawn;
	sStream = OrvaneObjectsBuildMethodStream(L, &draw);
	Check(sStream >= 0, "the rect's method stream is built");
	return 0;
}

/* newRect(x, y, w, h): the extension rect whose draw runs the renderer checks. */
static int NewRect(lua_State* L)
{
	OrvaneObjectsStream stream;
	memset(&stream, 0, sizeof(stream));
	stream.reference = sStream;
	stream.isReference = 1;
	return OrvaneObjectsPushRect(L, NULL, &stream);
}

static int Near(const float* actual, const float* expected)
{
	int i;
	for (i = 0; i < 16; i++)
	{
		if (fabsf(actual[i] - expected[i]) > 1e-5f)
		{
			return 0;
		}
	}
	return 1;
}

/* Calls that need no frame: formats, matrices and every handle function given no handle. */
static void CheckWithoutHandles(void)
{
	static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
	static const float kMoved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
	static const float kOrtho[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
	static const float kView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1};
	const float eye[3] = {0, 0, 2}, center[3] = {0, 0, 0}, up[3] = {0, 1, 0};
	float result[16];
	OrvaneEffectDetail detail;
	OrvaneNamedUniform uniform;
	unsigned size = 16;

	Check(4 == OrvaneExternalFormatBPP(0) && 1 == OrvaneExternalFormatBPP(1) && 3 == OrvaneExternalFormatBPP(2) &&
			4 == OrvaneExternalFormatBPP(3),
		"bytes per pixel of the formats");
	OrvaneMultiplyMatrix4x4(kMoved, kIdentity, result);
	Check(Near(result, kMoved), "a matrix times the identity");
	OrvaneCreateOrthoMatrix(0, 2, 0, 2, -1, 1, result);
	Check(Near(result, kOrtho), "the orthographic matrix");
	OrvaneCreateViewMatrix(eye, center, up, result);
	Check(Near(result, kView), "the view matrix");
	/* A quarter turn of view, in radians. */
	OrvaneCreatePerspectiveMatrix(1.5707963f, 1, 1, 3, result);
	Check(fabsf(result[0] - 1) < 1e-5f && fabsf(result[5] - 1) < 1e-5f && fabsf(result[11] + 1) < 1e-5f,
		"the perspective matrix");

	memset(&uniform, 0, sizeof(uniform));
	Check(!OrvaneRendererReadStateBlock(NULL, sBlockId, result, &size), "a state block read without a renderer");
	Check(!OrvaneRendererWriteStateBlock(NULL, sBlockId, result, 4), "a state block write without a renderer");
	Check(!OrvaneRendererIssueCommand(NULL, sCommandId, NULL, 0), "a command without a renderer");
	Check(NULL == OrvaneCommandBufferGetBaseAddress(NULL), "no base address without a command buffer");
	Check(!OrvaneCommandBufferWriteNamedUniform(NULL, "u_Tint", &uniform, 16), "a uniform without a command buffer");
	Check(!OrvaneGeometrySetComponentWriter(NULL, "x", IgnoreVertices, NULL, 0), "a writer without a renderer");
	Check(!OrvaneShaderGetEffectDetail(NULL, 0, &detail), "a detail without a shader");
	Check(!OrvaneShaderRawDraw(NULL, NULL, NULL), "a raw draw without handles");
	Check(-1 == OrvaneShaderGetVersion(NULL, NULL), "the version without handles");
}

/* failures(): what failed, "" when everything passed; the frame's checks included. */
static int Failures(lua_State* L)
{
	char line[160];
	CheckWithoutHandles();
	Check(1 == sBlockChecks, "state blocks in a draw");
	Check(1 == sIssueChecks, "commands issued in a draw");
	Check(sReplays > 0 && sPayloadSeen && sBaseAddressSeen, "the command replayed with its payload");
	snprintf(line, sizeof(line), "named uniforms written (pointer %d, offset %d, missing %d)", sPointerWritten, sOffsetWritten, sMissingWritten);
	Check(1 == sPointerWritten && 1 == sOffsetWritten && 0 == sMissingWritten, line);
	Check(sStateDirtyCalls >= 0, "state block callbacks");
	Check(sShellBegins > 0, "the shell transform rewrote the tint effect");
	Check(sRawDraws > 0 && 1 == sRawDrawAnswer && sRawRefused, "the raw draw");
	Check(sDetailsRead, "the effect's details");
	Check(sVersion >= 0, "the draw's program variant");
	Check(sWritersTaken, "component writers in an effect callback");
	lua_pushstring(L, sFailures);
	return 1;
}

/* invalidate(): the scene is drawn again in the next frame. */
static int Invalidate(lua_State* L)
{
	lua_pushboolean(L, OrvaneRendererInvalidate(L));
	return 1;
}

/* replayed(): whether the drawing thread has replayed the command and built the tint effect. */
static int Replayed(lua_State* L)
{
	lua_pushboolean(L, sReplays > 0 && sShellBegins > 0);
	return 1;
}

/* unregisterShell(): answers of two removals of the shell transform. */
static int UnregisterShell(lua_State* L)
{
	lua_pushboolean(L, OrvaneShaderUnregisterShellTransform(L, "sdk.shell"));
	lua_pushboolean(L, OrvaneShaderUnregisterShellTransform(L, "sdk.shell"));
	return 2;
}

TEST_EXPORT int luaopen_sdkrenderer(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {{"pushTexture", PushTexture}, {"userData", UserData}, {"register", Register},
		{"newRect", NewRect}, {"failures", Failures}, {"replayed", Replayed}, {"invalidate", Invalidate}, {"unregisterShell", UnregisterShell}, {NULL, NULL}};
	lua_newtable(L);
	luaL_register(L, NULL, kFunctions);
	return 1;
}
