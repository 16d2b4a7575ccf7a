/*
 * Prepares a paint's draw record for one effect, inserts it into the renderer and, when the effect
 * feeds a composite, draws it into a texture of its own. Prepare picks the program and then lets
 * the effect's native callback see the record. Draw goes through InsertWithCallbacks, which wraps
 * the insert in the effect's before and after callbacks and keeps them from re-entering
 * themselves. On the texture path, PrepareOwnTarget and CreateRenderTarget must have run before
 * RenderOwnTexture, which otherwise draws nothing. Clones share the resource, while parameter
 * data, target and texture belong to one instance.
 */
#include "Display/Shader/Vyr_Shader.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/Vyr_Geometry.h"
#include "Core/Vyr_Log.h"
#include "Renderer/Vyr_MatrixFunctions.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_RenderData.h"
#include "Renderer/Vyr_Renderer.h"
#include "Display/Shader/Vyr_ShaderData.h"
#include "Display/Shader/Vyr_ShaderHandles.h"
#include "Display/Shader/Vyr_ShaderPaint.h"
#include "Renderer/Vyr_ShaderResource.h"
#include "Renderer/Vyr_TextureVolatile.h"
#include "Renderer/Vyr_Uniform.h"

namespace Vyr
{

// Draw callbacks running now, across all shaders: while one runs, the renderer takes the
// geometry writers it adds, so nested draws leave them alone.
namespace
{

int sCallbackDepth = 0;

// A count rather than a flag because callbacks nest: when one effect's callback draws another
// effect that has callbacks, the depth goes 1, 2, 1, and only the return to 0 lets
// InsertWithCallbacks set writers again.
struct CallbackDepth
{
	CallbackDepth() { ++sCallbackDepth; }
	~CallbackDepth() { --sCallbackDepth; }
};

} // namespace

// Takes ownership of data, which the destructor deletes. The category is copied here, so
// GetCategory works without a valid resource.
Shader::Shader(Vyr_Allocator* allocator, const SharedPtr<ShaderResource>& resource, ShaderData* data) :
	fResource(resource),
	fAllocator(allocator),
	fData(data),
	fCategory(resource.IsValid() ? resource->GetCategory() : ShaderResource::kDefault),
	fPaint(nullptr),
	fRenderTarget(nullptr),
	fRenderTexture(nullptr),
	fParent(nullptr),
	fRenderToTextureData(nullptr),
	fTargetPrepared(false),
	fInCallback(false)
{
	if (fData)
	{
		fData->SetOwner(this);
	}
}

Shader::~Shader()
{
	// With a paint in reach, the target and texture go to its release queue, since renderer
	// commands may still refer to them; only a shader with no paint up its parent chain deletes
	// them at once.
	MShaderPaint* paint = FindPaint();
	if (paint)
	{
		if (fRenderTarget)
		{
			paint->QueueRelease(fRenderTarget);
		}
		if (fRenderTexture)
		{
			paint->QueueRelease(fRenderTexture);
		}
	}
	else
	{
		delete fRenderTarget;
		delete fRenderTexture;
	}
	if (fData)
	{
		fData->QueueRelease(paint);
		delete fData;
	}
	delete fRenderToTextureData;
}

MShaderPaint*
Shader::FindPaint() const
{
	for (const Shader* shader = this; shader; shader = shader->fParent)
	{
		if (shader->fPaint)
		{
			return shader->fPaint;
		}
	}
	return nullptr;
}

// The copy shares the resource but gets its own parameter data; paint, parent and render target
// start out empty.
Shader*
Shader::Clone(Vyr_Allocator* allocator) const
{
	return new Shader(allocator, fResource, fData ? fData->Clone(allocator) : nullptr);
}

void Shader::Prepare(RenderData& data, int width, int height, int programSlot)
{
	if (!fResource.IsValid())
	{
		return;
	}
	// Set before onPrepare runs, so the callback receives a record that already has its program.
	data.fProgram = fResource->GetProgram(programSlot);
	const OrvaneEffectDataType* dataType = fResource->GetDataType();
	if (dataType && dataType->onPrepare)
	{
		HandleScope scope;
		dataType->onPrepare(scope.Encode(this, &ShaderHandleKind()), fData ? fData->GetBlock() : nullptr,
			scope.Encode(&data, &ShaderRenderDataHandleKind()), width, height, programSlot);
	}
}

// Runs in a fixed order: before callback, input textures, the insert itself, after callback. The
// textures have to be rendered before the insert that samples them.
void Shader::InsertWithCallbacks(Renderer& renderer, const RenderData& data, const GeometryWriter* writers, unsigned writerCount, Geometry* quad)
{
	if (!fResource.IsValid())
	{
		return;
	}
	// Inside an effect callback the writers the callback added stay in place.
	if (0 == sCallbackDepth)
	{
		renderer.SetGeometryWriters(writers, writerCount);
	}

	const OrvaneEffectDataType* dataType = fResource->GetDataType();
	// Read before fInCallback is raised below. If a callback draws this same shader again, the
	// nested call finds the flag set and does a plain insert instead of recursing without end.
	const bool useCallbacks = dataType && !fInCallback && (dataType->drawsItself || dataType->onBeforeDraw || dataType->onAfterDraw);
	const bool drawsItself = useCallbacks && 0 != dataType->drawsItself;
	void* block = fData ? fData->GetBlock() : nullptr;

	const bool wasInCallback = fInCallback;
	fInCallback = true;
	if (useCallbacks && dataType->onBeforeDraw)
	{
		HandleScope scope;
		Renderer::GeometryWriterRAII writerScope(renderer);
		CallbackDepth depth;
		dataType->onBeforeDraw(scope.Encode(this, &ShaderHandleKind()), block,
			scope.Encode(&renderer, &RendererHandleKind()), scope.Encode(const_cast<RenderData*>(&data), &ShaderRenderDataHandleKind()));
	}
	// Rendered even for an effect that draws itself, so its after callback can count on the inputs
	// having been processed.
	if (quad)
	{
		RenderToTexture(renderer, *quad);
	}
	if (!drawsItself)
	{
		renderer.TallyTimeDependency(fResource->IsTimeDependent());
		renderer.Insert(&data, fData);
	}
	if (useCallbacks && dataType->onAfterDraw)
	{
		HandleScope scope;
		Renderer::GeometryWriterRAII writerScope(renderer);
		CallbackDepth depth;
		dataType->onAfterDraw(scope.Encode(this, &ShaderHandleKind()), block,
			scope.Encode(&renderer, &RendererHandleKind()), scope.Encode(const_cast<RenderData*>(&data), &ShaderRenderDataHandleKind()));
	}
	// Restores the earlier value instead of false, so a nested draw does not lift the guard of the
	// outer one.
	fInCallback = wasInCallback;
}

// Must stay in step with the conditions in InsertWithCallbacks: whatever adds work there has to
// answer false here. An invalid resource also answers false, because Draw then inserts nothing.
bool Shader::DrawsAsInsert() const
{
	if (!fResource.IsValid() || fInCallback || fResource->IsTimeDependent())
	{
		return false;
	}
	const OrvaneEffectDataType* dataType = fResource->GetDataType();
	return !(dataType && (dataType->drawsItself || dataType->onBeforeDraw || dataType->onAfterDraw));
}

void Shader::Draw(Renderer& renderer, const RenderData& data, const GeometryWriter* writers, unsigned writerCount)
{
	InsertWithCallbacks(renderer, data, writers, writerCount, nullptr);
}

void Shader::Log(std::string prefix, bool) const
{
	Vyr_Log("%sShader::Log(%p)::(Effect:%s)\n", prefix.c_str(), (const void*)this, fResource.IsValid() ? fResource->GetName().c_str() : "");
}

void Shader::CopyUniforms(RenderData& data) const
{
	if (!fData)
	{
		return;
	}
	data.fUserUniform0 = fData->GetUniform(0);
	data.fUserUniform1 = fData->GetUniform(1);
	data.fUserUniform2 = fData->GetUniform(2);
	data.fUserUniform3 = fData->GetUniform(3);
}

// The flag makes repeated calls before the next render cheap, as when one shader feeds both inputs
// of a composite. RenderOwnTexture clears it, so the program is looked up again for the next
// round.
void Shader::PrepareOwnTarget()
{
	if (fTargetPrepared)
	{
		return;
	}
	fTargetPrepared = true;
	if (!fRenderToTextureData)
	{
		fRenderToTextureData = new RenderData();
	}
	fRenderToTextureData->fProgram = fResource.IsValid() ? fResource->GetProgram(ShaderResource::kTexCoordXY) : nullptr;
}

void Shader::PrepareRenderTarget(const TargetDescription&, const RenderData&)
{
	PrepareOwnTarget();
}

Texture*
Shader::GetRenderTexture() const
{
	return fRenderTexture;
}

// The texture and its target are made once and kept until destruction; the single wrap mode serves
// both axes.
void Shader::CreateRenderTarget(const TargetDescription& target)
{
	if (fRenderTexture)
	{
		return;
	}
	fRenderTexture = new TextureVolatile(fAllocator, target.width, target.height, target.format, target.filter, target.wrap, target.wrap);
	fRenderTarget = new FrameBufferObject(fAllocator, fRenderTexture, nullptr);
}

void Shader::RenderOwnTexture(Renderer& renderer, Geometry& geometry)
{
	// Cleared ahead of the early return, because the outermost composite is prepared too but has
	// no texture of its own.
	fTargetPrepared = false;
	if (!fRenderTexture || !fRenderToTextureData)
	{
		return;
	}
	FrameBufferObject* savedTarget = renderer.GetFrameBufferObject();
	float savedView[16];
	float savedProjection[16];
	renderer.GetFrustum(savedView, savedProjection);
	int x, y, width, height;
	renderer.GetViewport(x, y, width, height);

	if (UsesUniforms())
	{
		CopyUniforms(*fRenderToTextureData);
	}
	else if (fData)
	{
		// An effect without uniforms reads its parameters from the vertices, so the same four
		// values go into each used vertex, and the geometry is invalidated to make the change
		// count.
		Geometry::Vertex* vertices = geometry.GetVertexData();
		for (unsigned i = 0, count = geometry.GetVerticesUsed(); i < count; i++)
		{
			vertices[i].ux = fData->GetVertexValue(0);
			vertices[i].uy = fData->GetVertexValue(1);
			vertices[i].uz = fData->GetVertexValue(2);
			vertices[i].uw = fData->GetVertexValue(3);
		}
		geometry.Invalidate();
	}
	fRenderToTextureData->fGeometry = &geometry;

	// One unit is one texel: for a 256 by 128 texture the projection spans 0 to 256 and 0 to 128,
	// so a quad of that size fills it exactly.
	const float w = (float)fRenderTexture->GetWidth();
	const float h = (float)fRenderTexture->GetHeight();
	float view[16];
	float projection[16];
	CreateViewMatrix(0.f, 0.f, 0.5f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, view);
	CreateOrthoMatrix(0.f, w, 0.f, h, 0.f, 1.f, projection);

	renderer.SetFrameBufferObject(fRenderTarget);
	renderer.PushMaskCount();
	renderer.SetFrustum(view, projection);
	renderer.SetViewport(0, 0, (int)w, (int)h);
	// Cleared to transparent black, so nothing from an earlier render shows through where the
	// effect leaves pixels partly transparent.
	renderer.Clear(0.f, 0.f, 0.f, 0.f);
	renderer.BeginDrawing();
	renderer.Insert(fRenderToTextureData, fData);
	renderer.PopMaskCount();
	// Puts back the state read at the top, so the caller's next inserts land in its own target
	// with its own view.
	renderer.SetViewport(x, y, width, height);
	renderer.SetFrustum(savedView, savedProjection);
	renderer.SetFrameBufferObject(savedTarget);
}

void Shader::RenderToTexture(Renderer& renderer, Geometry& geometry)
{
	RenderOwnTexture(renderer, geometry);
}

int Shader::PushProxy(lua_State* L) const
{
	if (!fData)
	{
		return 0;
	}
	fData->PushProxy(L);
	return 1;
}

// The effect is told first, while its parameter block is still attached; the block is null for an
// effect without data.
void Shader::DetachProxy()
{
	const OrvaneEffectDataType* dataType = fResource.IsValid() ? fResource->GetDataType() : nullptr;
	if (dataType && dataType->onDetach)
	{
		HandleScope scope;
		dataType->onDetach(scope.Encode(this, &ShaderHandleKind()), fData ? fData->GetBlock() : nullptr);
	}
	if (fData)
	{
		fData->DetachProxy();
	}
}

bool Shader::UsesUniforms() const
{
	return fResource.IsValid() && fResource->UsesUniforms();
}

// A missing resource or geometry counts as having no extension list, and the decision is left to
// FormatExtensionList.
bool Shader::IsCompatible(const Geometry* geometry) const
{
	return FormatExtensionList::Compatible(fResource.IsValid() ? fResource->GetExtensionList() : nullptr, geometry ? geometry->GetExtensionList() : nullptr);
}

} // namespace Vyr
