#pragma once

// A renderer over two recording command buffers whose GPU resources only count what
// the swap asks of them: the CPU side of rendering without a GPU.

#include "Renderer/Vyr_GPUResource.h"
#include "Renderer/Recording/Vyr_RecordingCommandBuffer.h"
#include "Renderer/Vyr_Renderer.h"

namespace Vyr
{

// What the swap did to GPU resources, for tests to compare.
struct RecordingGPULog
{
	int fCreated = 0;
	int fUpdated = 0;
	int fDestroyed = 0;
	int fLive = 0;
};

class RecordingGPUResource : public GPUResource
{
public:
	explicit RecordingGPUResource(RecordingGPULog& log);
	~RecordingGPUResource() override;

	void Create(CPUResource* resource) override;
	void Update(CPUResource* resource) override;
	void Destroy() override;

	bool IsCreated() const { return fCreated; }

private:
	RecordingGPULog& fLog;
	bool fCreated;
};

class RecordingRenderer : public Renderer
{
public:
	explicit RecordingRenderer(Vyr_Allocator* allocator);

	GPUResource* Create(CPUResource* resource) override;

	// While refused, the back end makes no GPU resources.
	void SetRefuseCreation(bool value) { fRefuseCreation = value; }

	RecordingCommandBuffer& Back() const { return *static_cast<RecordingCommandBuffer*>(GetBackCommandBuffer()); }
	RecordingCommandBuffer& Front() const { return *static_cast<RecordingCommandBuffer*>(GetFrontCommandBuffer()); }
	const RecordingGPULog& GetGPULog() const { return fLog; }

private:
	RecordingGPULog fLog;
	bool fRefuseCreation;
};

} // namespace Vyr
