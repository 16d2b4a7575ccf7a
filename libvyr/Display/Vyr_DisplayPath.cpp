/*
 * Hands geometry and the proxy to the observer's release queues instead of freeing them here.
 * Geometry is deleted at once when there is no observer or the observer has no stage.
 */
#include "Display/Vyr_DisplayPath.h"

#include "Display/Vyr_DisplayObject.h"
#include "Renderer/Vyr_Geometry.h"

namespace Vyr
{

DisplayPath::DisplayPath() :
	fObserver(nullptr),
	fAdapter(nullptr),
	fProxy(nullptr)
{
}

DisplayPath::~DisplayPath()
{
	if (fProxy && fObserver)
	{
		fObserver->QueueReleaseProxy(fProxy);
	}
}

void DisplayPath::ReleaseGeometry(Geometry* geometry) const
{
	if (!geometry)
	{
		return;
	}
	if (fObserver && fObserver->GetStage())
	{
		fObserver->QueueRelease(geometry);
	}
	else
	{
		delete geometry;
	}
}

void DisplayPath::InvalidateObserver(unsigned bits) const
{
	if (fObserver)
	{
		fObserver->Invalidate((uint16_t)bits);
	}
}

} // namespace Vyr
