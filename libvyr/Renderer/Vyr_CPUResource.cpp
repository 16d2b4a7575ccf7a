/*
 * Ties a CPU-side object to its GPU counterpart, its renderer and at most one observer. Updates
 * and the end of the GPU side are queued with the renderer, except in ReleaseGPUResource, which
 * acts at once.
 */
#include "Renderer/Vyr_CPUResource.h"

#include "Renderer/Vyr_GPUResource.h"
#include "Renderer/Vyr_MCPUResourceObserver.h"
#include "Renderer/Vyr_Renderer.h"

namespace Vyr
{

const char*
CPUResource::StringForType(_ResourceType type)
{
	static const char* const kNames[] = {"fbo", "geometry", "program", "texture", "uniform"};
	// kVideoTexture lies past kUniform and has no name here, so it yields null.
	return (type >= kFrameBufferObject && type <= kUniform) ? kNames[type] : nullptr;
}

CPUResource::CPUResource(Vyr_Allocator* allocator) :
	fAllocator(allocator),
	fRenderer(nullptr),
	fGPUResource(nullptr),
	fObserver(nullptr)
{
}

CPUResource::~CPUResource()
{
	DetachObserver();
	if (fRenderer)
	{
		// A resource deleted between queueing and the swap must not be visited there.
		fRenderer->ForgetQueued(this);
		if (fGPUResource)
		{
			fRenderer->QueueDestroy(fGPUResource);
		}
	}
}

void CPUResource::Invalidate()
{
	// Without a GPU resource there is nothing to bring up to date, so the call does nothing.
	if (fGPUResource && fRenderer)
	{
		fRenderer->QueueUpdate(this);
	}
}

void CPUResource::Allocate()
{
}

void CPUResource::Deallocate()
{
}

void CPUResource::AttachObserver(MCPUResourceObserver* observer)
{
	// A second observer is ignored until the first is detached.
	if (observer && !fObserver)
	{
		fObserver = observer;
		observer->ResourceAttached(this);
	}
}

void CPUResource::DetachObserver()
{
	if (fObserver)
	{
		fObserver->ResourceDetached(this);
		fObserver = nullptr;
	}
}

void CPUResource::ReleaseGPUResource()
{
	if (fGPUResource)
	{
		if (fRenderer)
		{
			fRenderer->ForgetQueued(this);
		}
		fGPUResource->Destroy();
		delete fGPUResource;
		fGPUResource = nullptr;
	}
}

} // namespace Vyr
