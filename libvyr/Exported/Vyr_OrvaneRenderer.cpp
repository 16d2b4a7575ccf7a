/*
 * Carries plug-in calls into the renderer, the texture factory and the shader factory, checking
 * arguments before forwarding them. Functions given a Lua state reach these objects through the
 * runtime's display and mostly register things; functions given an opaque handle decode it against
 * its handle kind first. Registering a state block or command yields a nonzero id, which the later
 * read, write and issue calls turn back into an index. Refusals are mostly reported as 0 or null,
 * while a malformed texture callback structure raises a Lua error.
 */
#include "orvane/OrvaneRenderer.h"

#include "Renderer/Vyr_CommandBuffer.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResourceExternal.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_MRuntime.h"
#include "Renderer/Vyr_GeometryWriter.h"
#include "Renderer/Vyr_MatrixFunctions.h"
#include "Renderer/Vyr_Renderer.h"
#include "Renderer/Vyr_RendererHandleKinds.h"
#include "Display/Shader/Vyr_ShaderFactory.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Vyr;

// Compares sizes only; the order and types of the fields have to be kept equal by hand, because
// component writers receive one layout in place of the other.
static_assert(sizeof(OrvaneGeometryWriterLayout) == sizeof(GeometryWriter::Layout), "the exported layout is the writer's layout");

// Not static, because the exported shader functions decode renderer handles with it too. Callers
// test the result for null.
Renderer*
Vyr::DecodeRendererHandle(void* handle)
{
	return static_cast<Renderer*>(HandleScope::Decode(handle, &RendererHandleKind()));
}

static CommandBuffer*
DecodeCommandBuffer(void* handle)
{
	return static_cast<CommandBuffer*>(HandleScope::Decode(handle, &CommandBufferHandleKind()));
}

// Ids start at 1 and indices at 0: id 1 gives 0, id 65536 gives 65535, and 65537 wraps to 0 again.
// Id 0 would wrap to 65535, so callers refuse it first.
static unsigned short
IndexForId(unsigned long id)
{
	return (unsigned short)((id - 1) % 65536);
}

// Bytes per pixel: format 1 takes one, format 2 takes three, and any other value, unlisted ones
// included, counts as four.
int OrvaneExternalFormatBPP(int format)
{
	switch (format)
	{
	case 1:
		return 1;
	case 2:
		return 3;
	default:
		return 4;
	}
}

// The display of the runtime that owns the Lua state, or null.
static Display*
DisplayOf(lua_State* L)
{
	MRuntime* runtime = L ? LuaContext::GetRuntime(L) : nullptr;
	return runtime ? &runtime->GetDisplay() : nullptr;
}

static Renderer*
RendererOf(lua_State* L)
{
	Display* display = DisplayOf(L);
	return display ? display->GetRenderer() : nullptr;
}

static ShaderFactory*
ShaderFactoryOf(lua_State* L)
{
	Display* display = DisplayOf(L);
	return display ? display->GetShaderFactory() : nullptr;
}

// Returns the number of values pushed: 1 for the texture's proxy, 0 when there is no display, no
// callbacks or no resource.
int OrvaneExternalPushTexture(lua_State* L, const OrvaneExternalTextureCallbacks* callbacks, void* userData)
{
	Display* display = DisplayOf(L);
	if (!display || !callbacks)
	{
		return 0;
	}
	// Checked before any callback pointer is read, since a structure of another size may hold its
	// fields elsewhere. luaL_error does not return, so the return after it only satisfies the
	// signature.
	if (sizeof(OrvaneExternalTextureCallbacks) != callbacks->size)
	{
		luaL_error(L, "TextureResourceExternal - invalid binary version for callback structure; size value isn't valid");
		return 0;
	}
	if (!callbacks->bitmap || !callbacks->width || !callbacks->height)
	{
		luaL_error(L, "TextureResourceExternal - bitmap, width and height callbacks are required");
		return 0;
	}
	// Numbers are taken only by accepted pushes, so names stay dense.
	static unsigned sNextNumber = 1;
	// The prefix is 15 characters and a 32-bit number at most 10 digits, so 26 bytes with the
	// terminator fit.
	char name[30];
	snprintf(name, sizeof(name), "orvane://exTex_%u", sNextNumber++);
	TextureFactory& factory = display->GetTextureFactory();
	SharedPtr<TextureResource> resource = factory.CreateExternal(name, *callbacks, userData);
	if (!resource.IsValid())
	{
		return 0;
	}
	factory.AddToCache(resource);
	resource->PushProxy(L);
	return 1;
}

void* OrvaneExternalGetUserData(lua_State* L)
{
	return TextureResourceExternal::GetUserDataFromLua(L);
}

// Stands in for a command's missing writer. A null source or zero size leaves the destination as
// it was.
static void
CopyPayload(void*, void* destination, const void* source, unsigned size)
{
	if (source && size > 0)
	{
		memcpy(destination, source, size);
	}
}

int OrvaneRendererInvalidate(lua_State* L)
{
	Display* display = DisplayOf(L);
	if (!display)
	{
		return 0;
	}
	display->Invalidate();
	return 1;
}

// Writes *id only on success. AddStateBlock answers 0 for a refused block, which is why 0 is never
// a valid id.
int OrvaneRendererRegisterStateBlock(lua_State* L, const OrvaneStateBlock* block, unsigned long* id)
{
	Renderer* renderer = RendererOf(L);
	if (!block || 0 == block->blockSize || !block->stateDirty || !id || !renderer)
	{
		return 0;
	}
	const uint16_t added = renderer->AddStateBlock(*block);
	if (0 == added)
	{
		return 0;
	}
	*id = added;
	return 1;
}

int OrvaneRendererRegisterCommand(lua_State* L, const OrvaneCommand* command, unsigned long* id)
{
	Renderer* renderer = RendererOf(L);
	if (!command || !command->reader || !id || !renderer)
	{
		return 0;
	}
	// The default writer goes into a local copy, since the caller's record is const.
	OrvaneCommand record = *command;
	if (!record.writer)
	{
		record.writer = &CopyPayload;
	}
	const uint16_t added = renderer->AddCustomCommand(record);
	if (0 == added)
	{
		return 0;
	}
	*id = added;
	return 1;
}

// On entry *size is the room at destination, on return the full size of the block. A null
// destination therefore just asks for the size. With a 16-byte block and *size 8, 8 bytes are
// copied and *size becomes 16, which tells the caller the copy was cut short.
int OrvaneRendererReadStateBlock(void* rendererHandle, unsigned long id, void* destination, unsigned* size)
{
	Renderer* renderer = DecodeRendererHandle(rendererHandle);
	if (!renderer || !size || 0 == id)
	{
		return 0;
	}
	unsigned char* bytes = nullptr;
	unsigned blockSize = 0;
	if (!renderer->GetStateBlockInfo(IndexForId(id), bytes, blockSize, false))
	{
		return 0;
	}
	if (destination)
	{
		memcpy(destination, bytes, std::min(blockSize, *size));
	}
	*size = blockSize;
	return 1;
}

// Copies the smaller of the two sizes from the start of the block: 4 bytes written to a 16-byte
// block leave the other 12 as they were. A null source copies nothing and still returns 1 if the
// block was found.
int OrvaneRendererWriteStateBlock(void* rendererHandle, unsigned long id, const void* source, unsigned size)
{
	Renderer* renderer = DecodeRendererHandle(rendererHandle);
	if (!renderer || 0 == id)
	{
		return 0;
	}
	unsigned char* bytes = nullptr;
	unsigned blockSize = 0;
	if (!renderer->GetStateBlockInfo(IndexForId(id), bytes, blockSize, 0 != size))
	{
		return 0;
	}
	const unsigned copied = std::min(blockSize, size);
	if (copied > 0 && source)
	{
		memcpy(bytes, source, copied);
	}
	return 1;
}

// The payload is passed on unchecked; a refusal by the renderer comes back as 0.
int OrvaneRendererIssueCommand(void* rendererHandle, unsigned long id, const void* data, unsigned size)
{
	Renderer* renderer = DecodeRendererHandle(rendererHandle);
	if (!renderer || 0 == id)
	{
		return 0;
	}
	return renderer->IssueCustomCommand(IndexForId(id), data, size) ? 1 : 0;
}

const unsigned char*
OrvaneCommandBufferGetBaseAddress(void* commandBufferHandle)
{
	CommandBuffer* buffer = DecodeCommandBuffer(commandBufferHandle);
	return buffer ? buffer->GetBaseAddress() : nullptr;
}

int OrvaneCommandBufferWriteNamedUniform(void* commandBufferHandle, const char* name, const OrvaneNamedUniform* uniform, unsigned size)
{
	CommandBuffer* buffer = DecodeCommandBuffer(commandBufferHandle);
	if (!buffer || !uniform)
	{
		return 0;
	}
	// isOffset selects which member of value is read. An offset is resolved against the buffer's
	// base address at the time of this call, so it does not depend on where the buffer was
	// earlier.
	const void* address = uniform->isOffset
		? (const void*)(buffer->GetBaseAddress() + uniform->value.offset)
		: uniform->value.pointer;
	return buffer->WriteNamedUniform(name, address, size) ? 1 : 0;
}

namespace
{

// One name a plug-in may use for part of a vertex: its mask bits, the byte offset of its first
// value, the number of values and whether they are floats or single bytes.
struct Component
{
	const char* name;
	uint16_t mask;
	uint16_t offset;
	uint8_t count;
	uint8_t isFloat;
};

// Each single component has its own bit, and a group combines the bits of its parts and starts at
// the first one's offset: color is 0x40 + 0x80 + 0x100 + 0x200 = 0x3C0 at byte 24. Floats advance
// the offset by 4, colour channels by 1. Masks and offsets have to follow the vertex layout.
const Component kComponents[] =
	{
		{"x", 0x1, 0, 1, 1},
		{"y", 0x2, 4, 1, 1},
		{"z", 0x4, 8, 1, 1},
		{"u", 0x8, 12, 1, 1},
		{"v", 0x10, 16, 1, 1},
		{"q", 0x20, 20, 1, 1},
		{"r", 0x40, 24, 1, 0},
		{"g", 0x80, 25, 1, 0},
		{"b", 0x100, 26, 1, 0},
		{"a", 0x200, 27, 1, 0},
		{"ux", 0x400, 28, 1, 1},
		{"uy", 0x800, 32, 1, 1},
		{"uz", 0x1000, 36, 1, 1},
		{"uw", 0x2000, 40, 1, 1},
		{"position", 0x7, 0, 3, 1},
		{"texCoord", 0x38, 12, 3, 1},
		{"color", 0x3C0, 24, 4, 0},
		{"userData", 0x3C00, 28, 4, 1},
};

} // namespace

int OrvaneGeometrySetComponentWriter(void* rendererHandle, const char* component, OrvaneGeometryWriterCallback writer, void* context, int last)
{
	Renderer* renderer = DecodeRendererHandle(rendererHandle);
	if (!renderer || !component || '\0' == component[0])
	{
		return 0;
	}
	for (const Component& entry : kComponents)
	{
		// The match is exact and case-sensitive; a name not in the table falls out of the loop and
		// returns 0.
		if (0 == strcmp(component, entry.name))
		{
			GeometryWriter geometryWriter;
			geometryWriter.fContext = context;
			// A pointer to the layout record and a reference to the writer's layout are
			// passed alike, so the plug-in's C callback serves as the writer.
			geometryWriter.fWriter = reinterpret_cast<GeometryWriter::Function>(reinterpret_cast<void (*)()>(writer));
			geometryWriter.fMask = entry.mask;
			geometryWriter.fSaved = 0;
			geometryWriter.fOffset = entry.offset;
			geometryWriter.fComponentCount = entry.count;
			geometryWriter.fIsFloat = entry.isFloat;
			return renderer->AddGeometryWriter(geometryWriter, 0 != last) ? 1 : 0;
		}
	}
	return 0;
}

// An extension has to declare at least one attribute; a zero count is refused before the factory
// sees it.
int OrvaneGeometryRegisterVertexExtension(lua_State* L, const char* name, const OrvaneVertexExtension* extension)
{
	ShaderFactory* factory = ShaderFactoryOf(L);
	if (!factory || !name || !extension || 0 == extension->count)
	{
		return 0;
	}
	return factory->RegisterVertexExtension(name, extension) ? 1 : 0;
}

int OrvaneGeometryUnregisterVertexExtension(lua_State* L, const char* name)
{
	ShaderFactory* factory = ShaderFactoryOf(L);
	return factory && name && factory->UnregisterVertexExtension(name) ? 1 : 0;
}

int OrvaneShaderRegisterShellTransform(lua_State* L, const char* name, const OrvaneShellTransform* transform)
{
	ShaderFactory* factory = ShaderFactoryOf(L);
	if (!factory || !name || !transform || !transform->begin)
	{
		return 0;
	}
	return factory->RegisterShellTransform(name, transform) ? 1 : 0;
}

int OrvaneShaderUnregisterShellTransform(lua_State* L, const char* name)
{
	ShaderFactory* factory = ShaderFactoryOf(L);
	// The name must be unregistered successfully first, so an unknown name leaves the external
	// info untouched.
	if (!factory || !name || !factory->UnregisterShellTransform(name))
	{
		return 0;
	}
	// The script's object that owns the transform's rules may be collected now.
	ShaderFactory::ClearExternalInfo(L, name, "shellTransform");
	return 1;
}

// The type arrives as an untyped pointer and nothing here can verify it, so the caller must pass
// an OrvaneEffectDataType.
int OrvaneShaderRegisterEffectDataType(lua_State* L, const char* name, const void* dataType)
{
	ShaderFactory* factory = ShaderFactoryOf(L);
	if (!factory || !name || !dataType)
	{
		return 0;
	}
	return factory->RegisterDataType(name, static_cast<const OrvaneEffectDataType*>(dataType)) ? 1 : 0;
}

int OrvaneShaderUnregisterEffectDataType(lua_State* L, const char* name)
{
	ShaderFactory* factory = ShaderFactoryOf(L);
	return factory && name && factory->UnregisterDataType(name) ? 1 : 0;
}

void OrvaneMultiplyMatrix4x4(const float* a, const float* b, float* result)
{
	Multiply4x4(a, b, result);
}

// Reads three floats from each of eye, center and up. Like the other matrix functions it tests no
// pointer, so null is not allowed.
void OrvaneCreateViewMatrix(const float* eye, const float* center, const float* up, float* result)
{
	CreateViewMatrix(eye[0], eye[1], eye[2], center[0], center[1], center[2], up[0], up[1], up[2], result);
}

void OrvaneCreateOrthoMatrix(float left, float right, float bottom, float top, float zNear, float zFar, float* result)
{
	CreateOrthoMatrix(left, right, bottom, top, zNear, zFar, result);
}

void OrvaneCreatePerspectiveMatrix(float fovY, float aspect, float zNear, float zFar, float* result)
{
	CreatePerspectiveMatrix(fovY, aspect, zNear, zFar, result);
}
