/*
 * Keeps a set of attached resources without owning them, releases their GPU sides together and
 * detaches them all when it is destroyed.
 */
#include "Display/Paint/Vyr_CPUResourceObserver.h"

#include "Renderer/Vyr_CPUResource.h"

namespace Vyr
{

CPUResourceObserver::~CPUResourceObserver()
{
	// Each detach erases its resource from the set: walk a copy.
	std::set<CPUResource*> resources(fResources);
	for (CPUResource* resource : resources)
	{
		resource->DetachObserver();
	}
	fResources.clear();
}

void CPUResourceObserver::ReleaseGPUResources()
{
	// This walks the live set, so ReleaseGPUResource must not detach its resource meanwhile.
	for (CPUResource* resource : fResources)
	{
		resource->ReleaseGPUResource();
	}
}

void CPUResourceObserver::ResourceAttached(CPUResource* resource)
{
	if (resource)
	{
		fResources.insert(resource);
	}
}

void CPUResourceObserver::ResourceDetached(CPUResource* resource)
{
	fResources.erase(resource);
}

} // namespace Vyr
