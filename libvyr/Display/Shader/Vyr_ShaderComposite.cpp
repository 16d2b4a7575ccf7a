/*
 * Draws an effect that combines two inputs, each of them a shader first rendered into a texture.
 * Prepare sizes the inputs' targets after the paint's first texture, builds a quad to match and
 * puts the input textures into the draw record; Draw then renders the inputs through that quad
 * before inserting the composite itself. Inputs may be composites too, so preparing and rendering
 * recurse down the tree. For Lua, a composite with named nodes is pushed as an object of its own,
 * whose proxy must be detached before the composite goes away.
 */
#include "Display/Shader/Vyr_ShaderComposite.h"

#include "Renderer/Vyr_Geometry.h"
#include "Core/Vyr_Log.h"
#include "Renderer/Vyr_RenderData.h"
#include "Renderer/Vyr_Renderer.h"
#include "Display/Shader/Vyr_ShaderCompositeAdapter.h"
#include "Display/Shader/Vyr_ShaderData.h"
#include "Display/Shader/Vyr_ShaderProxy.h"
#include "Renderer/Vyr_ShaderResource.h"
#include "Lua/Vyr_LuaUserdataProxy.h"

namespace Vyr
{

ShaderComposite::ShaderComposite(Vyr_Allocator* allocator, const SharedPtr<ShaderResource>& resource, ShaderData* data) :
	Shader(allocator, resource, data),
	fNodeProxy(nullptr),
	fQuad(nullptr),
	fIsGraph(false)
{
}

// The proxy was given a pointer to this object, so it is detached while the object still exists.
ShaderComposite::~ShaderComposite()
{
	DetachNodeProxy();
	delete fQuad;
}

Shader*
ShaderComposite::Clone(Vyr_Allocator* allocator) const
{
	// Only the resource and parameter data carry over; inputs, nodes and paint proxies have to be
	// set on the copy again.
	return new ShaderComposite(allocator, GetResource(), GetData() ? GetData()->Clone(allocator) : nullptr);
}

void ShaderComposite::SetInput(int index, const SharedPtr<Shader>& shader)
{
	if (index < 0 || index > 1)
	{
		return;
	}
	// In a graph the internal wiring stays as it is: the new shader becomes the target of the
	// proxy standing for that paint, and without a proxy the call does nothing.
	if (fIsGraph)
	{
		const SharedPtr<ShaderProxy>& proxy = fPaintProxies[index];
		if (proxy.IsValid())
		{
			proxy->SetTarget(shader);
		}
		return;
	}
	(0 == index ? fInput1 : fInput2) = shader;
}

void ShaderComposite::SetPaintProxy(int index, const SharedPtr<ShaderProxy>& proxy)
{
	if (index >= 0 && index <= 1)
	{
		fPaintProxies[index] = proxy;
	}
}

// A repeated name replaces the earlier entry. The destructor deletes no node, so the pointer must
// be kept alive elsewhere.
void ShaderComposite::AddNode(const std::string& name, Shader* shader)
{
	fNodes[name] = shader;
}

Shader*
ShaderComposite::FindNode(const char* name) const
{
	const auto found = fNodes.find(name);
	// The names "paint1" and "paint2" are answered as not found even when the map has them, so
	// callers reach only the other nodes.
	return found != fNodes.end() && "paint1" != found->first && "paint2" != found->first ? found->second : nullptr;
}

void ShaderComposite::BuildQuad(float width, float height)
{
	if (!fQuad)
	{
		fQuad = new Geometry(GetAllocator(), Geometry::kTriangleStrip, 4, 0, false);
	}
	static const unsigned char kWhite[4] = {255, 255, 255, 255};
	// Strip order: corners 0, 1, 2 and then 1, 2, 3 form the two triangles. For 256 by 128 the
	// last corner is (256, 128) with texture coordinates (1, 1).
	const float corners[4][4] = {{0.f, 0.f, 0.f, 0.f}, {0.f, height, 0.f, 1.f}, {width, 0.f, 1.f, 0.f}, {width, height, 1.f, 1.f}};
	// Rewinds the geometry so that the four appends refill its four vertices instead of adding to
	// them.
	fQuad->SetVerticesUsed(0);
	for (const float* corner : corners)
	{
		Geometry::Vertex vertex;
		vertex.Zero();
		vertex.Set(corner[0], corner[1], corner[2], corner[3], kWhite, nullptr);
		vertex.q = 1.f;
		fQuad->Append(vertex);
	}
	fQuad->Invalidate();
}

void ShaderComposite::Prepare(RenderData& data, int width, int height, int programSlot)
{
	// The description is read from the paint's own texture, so this has to come before the
	// record's texture slots are overwritten below.
	if (HasInputs() && data.fFillTexture0)
	{
		const Texture* texture = data.fFillTexture0;
		const TargetDescription target = {texture->GetWidth(), texture->GetHeight(), texture->GetFormat(), texture->GetFilter(), kTextureWrapClampToEdge};
		// The quad fills the render targets, which take the texture's size, not the object's.
		BuildQuad((float)target.width, (float)target.height);
		PrepareRenderTarget(target, data);
	}
	// The effect's prepare callback runs here and so still sees the paint's textures, not the
	// inputs' rendered ones.
	Shader::Prepare(data, width, height, programSlot);
	if (fInput1.IsValid())
	{
		data.fFillTexture0 = fInput1->GetRenderTexture();
	}
	if (fInput2.IsValid())
	{
		data.fFillTexture1 = fInput2->GetRenderTexture();
	}
}

void ShaderComposite::PrepareRenderTarget(const TargetDescription& target, const RenderData& data)
{
	PrepareOwnTarget();
	for (const SharedPtr<Shader>* input : {&fInput1, &fInput2})
	{
		if (input->IsValid())
		{
			(*input)->PrepareRenderTarget(target, data);
		}
	}
	// Creation comes after preparation, and both before the textures are read below, since
	// GetRenderTexture has nothing to give until the target exists.
	for (const SharedPtr<Shader>* input : {&fInput1, &fInput2})
	{
		if (input->IsValid())
		{
			(*input)->CreateRenderTarget(target);
		}
	}
	RenderData* own = GetRenderToTextureData();
	if (own)
	{
		own->fFillTexture0 = fInput1.IsValid() ? fInput1->GetRenderTexture() : nullptr;
		own->fFillTexture1 = fInput2.IsValid() ? fInput2->GetRenderTexture() : nullptr;
	}
}

// Depth first: both inputs finish their textures before this shader draws with them. The outermost
// composite has no texture, so for it the last call only resets the prepared flag.
void ShaderComposite::RenderToTexture(Renderer& renderer, Geometry& geometry)
{
	if (fInput1.IsValid())
	{
		fInput1->RenderToTexture(renderer, geometry);
	}
	if (fInput2.IsValid())
	{
		fInput2->RenderToTexture(renderer, geometry);
	}
	RenderOwnTexture(renderer, geometry);
}

void ShaderComposite::Draw(Renderer& renderer, const RenderData& data, const GeometryWriter* writers, unsigned writerCount)
{
	// A null quad skips the texture pass, which is the case without inputs and also before any
	// quad was built.
	InsertWithCallbacks(renderer, data, writers, writerCount, HasInputs() ? fQuad : nullptr);
}

// Without nodes Lua gets the plain parameter data; with nodes it gets the composite, and the
// stored proxy is passed in again at the next push.
int ShaderComposite::PushProxy(lua_State* L) const
{
	if (fNodes.empty())
	{
		return Shader::PushProxy(L);
	}
	fNodeProxy = LuaUserdataProxy::PushCollected(L, fNodeProxy, const_cast<ShaderComposite*>(this), ShaderCompositeAdapter::Get());
	return 1;
}

void ShaderComposite::DetachProxy()
{
	Shader::DetachProxy();
	DetachNodeProxy();
}

void ShaderComposite::DetachNodeProxy()
{
	// Forgotten first: detaching reaches the adapter, which then finds nothing to forget.
	LuaUserdataProxy* proxy = fNodeProxy;
	fNodeProxy = nullptr;
	if (proxy)
	{
		proxy->Detach();
	}
}

// The identity check ignores a proxy that is no longer the current one. Clearing the field first
// keeps DetachProxy from detaching the same proxy a second time.
void ShaderComposite::ForgetNodeProxy(const LuaUserdataProxy& proxy)
{
	if (&proxy == fNodeProxy)
	{
		fNodeProxy = nullptr;
		DetachProxy();
	}
}

void ShaderComposite::Log(std::string prefix, bool last) const
{
	const char* name = GetResource().IsValid() ? GetResource()->GetName().c_str() : "";
	Vyr_Log("%sShaderComposite::Log(%p)::(Effect:%s)\n", prefix.c_str(), (const void*)this, name);
	Vyr_Log("%s%s", prefix.c_str(), last ? "\\-" : "|-");
	// Either choice adds two characters, so each level of inputs is indented by one more step.
	prefix += last ? "  " : "| ";
	Vyr_Log("[%s %p] map_size:%d\n", name, (const void*)this, (int)fNodes.size());
	if (fInput1.IsValid())
	{
		fInput1->Log(prefix, fInput1->HasInputs());
	}
	if (fInput2.IsValid())
	{
		fInput2->Log(prefix, fInput2->HasInputs());
	}
}

} // namespace Vyr
