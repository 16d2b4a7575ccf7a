// Vyr::CPUResourceObserver: the display's record of every CPU resource that has a GPU
// side, so that all of them can give it up together (the GPU side is made again on use).
#pragma once

#include "Renderer/Vyr_MCPUResourceObserver.h"

#include <set>

namespace Vyr
{

class CPUResourceObserver : public MCPUResourceObserver
{
public:
	CPUResourceObserver() = default;
	// Resources that outlive the observer stop reporting to it.
	~CPUResourceObserver() override;

	CPUResourceObserver(const CPUResourceObserver&) = delete;
	CPUResourceObserver& operator=(const CPUResourceObserver&) = delete;

	void ReleaseGPUResources() override;
	void ResourceAttached(CPUResource* resource) override;
	void ResourceDetached(CPUResource* resource) override;

private:
	std::set<CPUResource*> fResources;
};

} // namespace Vyr
