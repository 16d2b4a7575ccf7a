/*
 * Moves resources between their CPU side and their GPU counterparts in two steps. The queueing
 * methods only append to three queues; Swap later drains them in the order create, update,
 * destroy, then exchanges the front and back command buffers and swaps the geometry pools.
 * ReleaseGPUResources drains the destroy queue outside Swap, after giving the observer its turn.
 */
#include "Renderer/Vyr_Renderer.h"

#include "Renderer/Vyr_CommandBuffer.h"
#include "Renderer/Vyr_CPUResource.h"
#include "Renderer/Vyr_GeometryPool.h"
#include "Renderer/Vyr_GPUResource.h"
#include "Renderer/Vyr_MCPUResourceObserver.h"
#include "Renderer/Vyr_PreciseTime.h"

namespace Vyr
{

void Renderer::QueueCreate(CPUResource* resource)
{
	// The GPU object is made here, but its own Create runs in the next Swap. When none is made,
	// the resource stays unattached and unqueued.
	GPUResource* gpuResource = resource ? Create(resource) : nullptr;
	if (!gpuResource)
	{
		return;
	}
	resource->SetGPUResource(gpuResource);
	resource->SetRenderer(this);
	resource->AttachObserver(fCPUResourceObserver);
	fCreateQueue.Append(resource);
}

void Renderer::QueueUpdate(CPUResource* resource)
{
	fUpdateQueue.Append(resource);
}

void Renderer::QueueDestroy(GPUResource* resource)
{
	fDestroyQueue.Append(resource);
}

// Compacts the queue in place, keeping the order and dropping duplicates too: removing A from A,
// B, A, C leaves B, C with kept at 2, and the last two slots are cut.
static void
RemoveAll(LightPtrArray<CPUResource>& queue, const CPUResource* resource)
{
	CPUResource** elements = queue.WriteAccess();
	int32_t kept = 0;
	for (int32_t i = 0; i < queue.Length(); i++)
	{
		if (elements[i] != resource)
		{
			elements[kept++] = elements[i];
		}
	}
	queue.Remove(kept, queue.Length() - kept);
}

void Renderer::ForgetQueued(CPUResource* resource)
{
	// Both queues hold raw pointers that Swap dereferences, so a resource must leave them before
	// it is deleted.
	RemoveAll(fCreateQueue, resource);
	RemoveAll(fUpdateQueue, resource);
}

void Renderer::ReleaseGPUResources()
{
	if (fCPUResourceObserver)
	{
		fCPUResourceObserver->ReleaseGPUResources();
	}
	for (GPUResource* resource : fDestroyQueue)
	{
		resource->Destroy();
		delete resource;
	}
	fDestroyQueue.Clear();
}

void Renderer::SetCPUResourceObserver(MCPUResourceObserver* observer)
{
	// The renderer owns its observer and deletes the former one here.
	delete fCPUResourceObserver;
	fCPUResourceObserver = observer;
}

void Renderer::Swap()
{
	uint64_t start = fStatisticsEnabled ? Vyr_GetPreciseAbsoluteTime() : 0;
	auto elapsed = [&]()
	{
		if (!fStatisticsEnabled)
		{
			return 0.f;
		}
		const uint64_t now = Vyr_GetPreciseAbsoluteTime();
		const float result = Vyr_PreciseAbsoluteToMilliseconds(now - start);
		// Restarting the clock makes each reading cover one phase instead of the whole Swap.
		start = now;
		return result;
	};

	// A resource whose GPU side went away meanwhile has nothing to create or update.
	for (CPUResource* resource : fCreateQueue)
	{
		if (GPUResource* gpuResource = resource->GetGPUResource())
		{
			gpuResource->Create(resource);
		}
	}
	fCreateQueue.Clear();
	fStatistics.fResourceCreateTime = elapsed();

	for (CPUResource* resource : fUpdateQueue)
	{
		if (GPUResource* gpuResource = resource->GetGPUResource())
		{
			gpuResource->Update(resource);
		}
	}
	fUpdateQueue.Clear();
	fStatistics.fResourceUpdateTime = elapsed();

	for (GPUResource* resource : fDestroyQueue)
	{
		resource->Destroy();
		delete resource;
	}
	fDestroyQueue.Clear();
	fStatistics.fResourceDestroyTime = elapsed();

	CommandBuffer* front = fFrontCommandBuffer;
	fFrontCommandBuffer = fBackCommandBuffer;
	fBackCommandBuffer = front;

	fVertexPool->Swap();
	fCompactPool->Swap();
	fInstancePool->Swap();

	for (int32_t i = fCommandsGivenToBack; i < fCustomCommands.Length(); i++)
	{
		fBackCommandBuffer->AddCommand(fCustomCommands[i]);
	}
	fCommandsGivenToBack = (uint16_t)fCustomCommands.Length();
}

} // namespace Vyr
