#pragma once

// The back end's counterpart of a CPU resource; made, refreshed and destroyed at the swap.

namespace Vyr
{

class CPUResource;

class GPUResource
{
public:
	GPUResource() :
		fReserved(nullptr)
	{
	}
	virtual ~GPUResource() {}

	virtual void Create(CPUResource* resource) = 0;
	virtual void Update(CPUResource* resource) = 0;
	virtual void Destroy() = 0;

protected:
	void* fReserved;
};

} // namespace Vyr
