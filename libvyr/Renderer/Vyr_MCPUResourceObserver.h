#pragma once

// Watches the CPU resources that have a GPU side, so that all of them can give it up
// when the rendering context goes.

namespace Vyr
{

class CPUResource;

class MCPUResourceObserver
{
public:
	virtual ~MCPUResourceObserver() {}

	virtual void ReleaseGPUResources() = 0;
	virtual void ResourceAttached(CPUResource* resource) = 0;
	virtual void ResourceDetached(CPUResource* resource) = 0;
};

} // namespace Vyr
