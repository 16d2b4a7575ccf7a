/*
 * Counts GPU resource calls in one log that the renderer owns and its resources refer to, so the
 * renderer must outlive the resources it makes.
 */
#include "Renderer/Recording/Vyr_RecordingRenderer.h"

namespace Vyr
{

RecordingGPUResource::RecordingGPUResource(RecordingGPULog& log) :
	fLog(log),
	fCreated(false)
{
	++fLog.fLive;
}

RecordingGPUResource::~RecordingGPUResource()
{
	--fLog.fLive;
}

void RecordingGPUResource::Create(CPUResource*)
{
	fCreated = true;
	++fLog.fCreated;
}

void RecordingGPUResource::Update(CPUResource*)
{
	++fLog.fUpdated;
}

void RecordingGPUResource::Destroy()
{
	// Destroy alone leaves fLive unchanged, because only deletion of the object lowers it.
	++fLog.fDestroyed;
}

RecordingRenderer::RecordingRenderer(Vyr_Allocator* allocator) :
	Renderer(allocator),
	fLog(),
	fRefuseCreation(false)
{
	SetCommandBuffers(new RecordingCommandBuffer(allocator), new RecordingCommandBuffer(allocator));
}

GPUResource*
RecordingRenderer::Create(CPUResource*)
{
	return fRefuseCreation ? nullptr : new RecordingGPUResource(fLog);
}

} // namespace Vyr
