#pragma once

// The exported C interface through which compiled plug-ins extend the renderer: textures
// fed by the plug-in, state blocks, custom commands, named uniforms, geometry writers,
// vertex extensions, shell transforms, effect data types, effect details, raw draws,
// program variants and the matrix helpers. Registrations go through a script's Lua state
// to the display of the runtime that owns it; objects arrive as handles valid only inside
// the callback given them.

#include "orvane/OrvaneExternalTexture.h"
#include "orvane/OrvaneRendererRecords.h"

#include <stdint.h>

#ifndef ORVANE_EXPORT
#define ORVANE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C"
{
#endif

	// A named uniform's value: an address, or a byte offset from the command buffer's base
	// address when isOffset is set (the stream may move while it is recorded).
	typedef struct OrvaneNamedUniform
	{
		union
		{
			const void* pointer;
			uint64_t offset;
		} value;
		uint32_t isOffset;
	} OrvaneNamedUniform;

	// How a geometry writer finds one component in the vertices it copies.
	typedef struct OrvaneGeometryWriterLayout
	{
		uint32_t componentCount;
		uint32_t sourceStride;
		uint32_t stride;
		uint32_t isFloat;
	} OrvaneGeometryWriterLayout;

	typedef void (*OrvaneGeometryWriterCallback)(void* destination, const void* source, const OrvaneGeometryWriterLayout* layout, unsigned first, unsigned count);

	struct lua_State;

	// Pushes a new texture object fed by the callbacks; raises a Lua error for a bad record.
	ORVANE_EXPORT int OrvaneExternalPushTexture(struct lua_State* L, const OrvaneExternalTextureCallbacks* callbacks, void* userData);
	// The userData of the pushed texture object at index 1; null for any other value.
	ORVANE_EXPORT void* OrvaneExternalGetUserData(struct lua_State* L);
	ORVANE_EXPORT int OrvaneExternalFormatBPP(int format);

	ORVANE_EXPORT int OrvaneRendererInvalidate(struct lua_State* L);
	ORVANE_EXPORT int OrvaneRendererRegisterStateBlock(struct lua_State* L, const OrvaneStateBlock* block, unsigned long* id);
	ORVANE_EXPORT int OrvaneRendererRegisterCommand(struct lua_State* L, const OrvaneCommand* command, unsigned long* id);

	ORVANE_EXPORT int OrvaneRendererReadStateBlock(void* renderer, unsigned long id, void* destination, unsigned* size);
	ORVANE_EXPORT int OrvaneRendererWriteStateBlock(void* renderer, unsigned long id, const void* source, unsigned size);
	ORVANE_EXPORT int OrvaneRendererIssueCommand(void* renderer, unsigned long id, const void* data, unsigned size);

	ORVANE_EXPORT const unsigned char* OrvaneCommandBufferGetBaseAddress(void* commandBuffer);
	ORVANE_EXPORT int OrvaneCommandBufferWriteNamedUniform(void* commandBuffer, const char* name, const OrvaneNamedUniform* uniform, unsigned size);

	ORVANE_EXPORT int OrvaneGeometrySetComponentWriter(void* renderer, const char* component, OrvaneGeometryWriterCallback writer, void* context, int last);
	ORVANE_EXPORT int OrvaneGeometryRegisterVertexExtension(struct lua_State* L, const char* name, const OrvaneVertexExtension* extension);
	ORVANE_EXPORT int OrvaneGeometryUnregisterVertexExtension(struct lua_State* L, const char* name);

	ORVANE_EXPORT int OrvaneShaderRegisterShellTransform(struct lua_State* L, const char* name, const OrvaneShellTransform* transform);
	// Effects that use the transform stop using it first.
	ORVANE_EXPORT int OrvaneShaderUnregisterShellTransform(struct lua_State* L, const char* name);
	// dataType points at an OrvaneEffectDataType record.
	ORVANE_EXPORT int OrvaneShaderRegisterEffectDataType(struct lua_State* L, const char* name, const void* dataType);
	ORVANE_EXPORT int OrvaneShaderUnregisterEffectDataType(struct lua_State* L, const char* name);

	ORVANE_EXPORT int OrvaneShaderGetEffectDetail(void* shader, int index, OrvaneEffectDetail* detail);
	ORVANE_EXPORT int OrvaneShaderRawDraw(void* shader, void* renderData, void* renderer);
	ORVANE_EXPORT int OrvaneShaderGetVersion(void* renderData, void* renderer);

	ORVANE_EXPORT void OrvaneMultiplyMatrix4x4(const float* a, const float* b, float* result);
	ORVANE_EXPORT void OrvaneCreateViewMatrix(const float* eye, const float* center, const float* up, float* result);
	ORVANE_EXPORT void OrvaneCreateOrthoMatrix(float left, float right, float bottom, float top, float zNear, float zFar, float* result);
	ORVANE_EXPORT void OrvaneCreatePerspectiveMatrix(float fovY, float aspect, float zNear, float zFar, float* result);

#ifdef __cplusplus
}
#endif
