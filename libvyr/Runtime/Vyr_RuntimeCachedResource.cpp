/*
 * Starts each resource as a ring of one, lets the owner link it in, and has the destructor undo
 * both link and name.
 */
#include "Runtime/Vyr_RuntimeCachedResource.h"

namespace Vyr
{

CachedResource::CachedResource(MCachedResourceOwner& owner, const char* name) :
	fCount(0),
	fOwner(owner),
	fName(owner.GetAllocator()),
	fNext(this),
	fPrevious(this)
{
	if (name)
	{
		fOwner.SetCachedResource(this, name);
		fName.Set(name);
	}
}

CachedResource::~CachedResource()
{
	Unlink();
	if (fName.GetString())
	{
		fOwner.SetCachedResource(nullptr, fName.GetString());
	}
}

void CachedResource::Release()
{
	if (fCount <= 1)
	{
		delete this;
		return;
	}
	--fCount;
}

void CachedResource::LinkBefore(CachedResource& head)
{
	Unlink();
	fNext = &head;
	fPrevious = head.fPrevious;
	head.fPrevious->fNext = this;
	head.fPrevious = this;
}

void CachedResource::Unlink()
{
	if (fNext == this)
	{
		return;
	}
	fPrevious->fNext = fNext;
	fNext->fPrevious = fPrevious;
	// Pointing at itself marks the resource as alone, so the repeated Unlink() that
	// SetCachedResource() may make during destruction does nothing.
	fNext = this;
	fPrevious = this;
}

} // namespace Vyr
