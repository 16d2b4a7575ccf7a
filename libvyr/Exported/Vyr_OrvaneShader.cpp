/*
 * Lets plug-in callbacks query a shader and draw with it through opaque handles. Shader and render
 * data handles are decoded here, renderer handles by the decoder shared with the exported renderer
 * functions, and work starts only once the handles a call needs have decoded.
 */
#include "orvane/OrvaneRenderer.h"

#include "Renderer/Vyr_RenderData.h"
#include "Renderer/Vyr_Renderer.h"
#include "Renderer/Vyr_RendererHandleKinds.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderHandles.h"
#include "Renderer/Vyr_ShaderResource.h"

using namespace Vyr;

static RenderData*
DecodeRenderData(void* handle)
{
	return static_cast<RenderData*>(HandleScope::Decode(handle, &ShaderRenderDataHandleKind()));
}

static Shader*
DecodeShader(void* handle)
{
	return static_cast<Shader*>(HandleScope::Decode(handle, &ShaderHandleKind()));
}

int OrvaneShaderGetEffectDetail(void* shaderHandle, int index, OrvaneEffectDetail* detail)
{
	const Shader* shader = DecodeShader(shaderHandle);
	const ShaderResource* resource = shader ? shader->GetResource().Get() : nullptr;
	if (!resource || !detail)
	{
		return 0;
	}
	const char* name = nullptr;
	const char* value = nullptr;
	if (!resource->GetDetail(index, name, value))
	{
		return 0;
	}
	// Filled only on success. The pointers are handed on as GetDetail gave them, with no copy of
	// the text.
	detail->name = name;
	detail->value = value;
	return 1;
}

int OrvaneShaderRawDraw(void* shaderHandle, void* renderDataHandle, void* rendererHandle)
{
	Shader* shader = DecodeShader(shaderHandle);
	const RenderData* data = DecodeRenderData(renderDataHandle);
	Renderer* renderer = DecodeRendererHandle(rendererHandle);
	if (!shader || !data || !renderer)
	{
		return 0;
	}
	shader->Draw(*renderer, *data);
	return 1;
}

// Failure is -1 here, not 0. The version code depends on whether the render data has a mask
// texture.
int OrvaneShaderGetVersion(void* renderDataHandle, void* rendererHandle)
{
	const RenderData* data = DecodeRenderData(renderDataHandle);
	Renderer* renderer = DecodeRendererHandle(rendererHandle);
	if (!data || !renderer)
	{
		return -1;
	}
	return renderer->GetVersionCode(nullptr != data->fMaskTexture);
}
