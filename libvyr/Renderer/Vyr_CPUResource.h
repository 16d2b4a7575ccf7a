#pragma once

// Base of every object with a GPU counterpart: it owns the CPU-side data and is
// linked to the GPUResource that the back end makes for it.

#include "Core/Vyr_Allocator.h"

namespace Vyr
{

class GPUResource;
class MCPUResourceObserver;
class Renderer;

class CPUResource
{
public:
	enum _ResourceType : int
	{
		kFrameBufferObject = 0,
		kGeometry,
		kProgram,
		kTexture,
		kUniform,
		kVideoTexture,

		kNumTypes
	};

	static const char* StringForType(_ResourceType type);

public:
	explicit CPUResource(Vyr_Allocator* allocator);
	virtual ~CPUResource();

	CPUResource(const CPUResource&) = delete;
	CPUResource& operator=(const CPUResource&) = delete;

	virtual _ResourceType GetType() const = 0;
	virtual void Invalidate();
	virtual void Allocate();
	virtual void Deallocate();

public:
	Vyr_Allocator* GetAllocator() const { return fAllocator; }

	GPUResource* GetGPUResource() const { return fGPUResource; }
	void SetGPUResource(GPUResource* resource) { fGPUResource = resource; }

	Renderer* GetRenderer() const { return fRenderer; }
	void SetRenderer(Renderer* renderer) { fRenderer = renderer; }

	void AttachObserver(MCPUResourceObserver* observer);
	void DetachObserver();
	MCPUResourceObserver* GetObserver() const { return fObserver; }

	// Destroys the GPU side now, not at the next swap.
	void ReleaseGPUResource();

private:
	Vyr_Allocator* fAllocator;
	Renderer* fRenderer;
	GPUResource* fGPUResource;
	MCPUResourceObserver* fObserver;
};

} // namespace Vyr
