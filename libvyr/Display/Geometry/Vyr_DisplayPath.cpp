/*
 * Ties a drawable path to its observer, its script proxies and the release of its geometry. The
 * proxy record is allocated on first need, and the destructor queues each proxy with the observer,
 * if there is one, before detaching it.
 */
#include "Display/Geometry/Vyr_DisplayPath.h"

#include "Display/Objects/Vyr_DisplayObject.h"
#include "Lua/Vyr_LuaUserdataProxy.h"
#include "Renderer/Vyr_Geometry.h"

namespace Vyr
{

DisplayPath::DisplayPath() :
	fObserver(nullptr),
	fAdapter(nullptr),
	fProxies(nullptr)
{
}

DisplayPath::~DisplayPath()
{
	if (!fProxies)
	{
		return;
	}
	if (fProxies->fPath)
	{
		LuaUserdataProxy* proxy = fProxies->fPath;
		if (fObserver)
		{
			fObserver->QueueReleaseProxy(proxy);
		}
		// Scripts still holding the path's userdata must find it empty, not dangling.
		proxy->Detach();
	}
	for (LuaUserdataProxy* proxy : fProxies->fExtensions)
	{
		if (proxy)
		{
			if (fObserver)
			{
				fObserver->QueueReleaseProxy(proxy);
			}
			// The object is going too: nothing is left for the adapter to tell.
			proxy->SetAdapter(nullptr);
			proxy->Detach();
		}
	}
	delete fProxies;
}

DisplayPath::Proxies& DisplayPath::EnsureProxies()
{
	if (!fProxies)
	{
		fProxies = new Proxies();
	}
	return *fProxies;
}

void DisplayPath::SetProxy(LuaUserdataProxy* proxy)
{
	// Clearing a proxy on a path that has no record stays a no-op, so null never allocates one.
	if (proxy || fProxies)
	{
		EnsureProxies().fPath = proxy;
	}
}

void DisplayPath::SetExtensionProxy(bool isFill, LuaUserdataProxy* proxy)
{
	if (proxy || fProxies)
	{
		EnsureProxies().fExtensions[isFill ? 1 : 0] = proxy;
	}
}

void DisplayPath::ReleaseGeometry(Geometry* geometry) const
{
	if (!geometry)
	{
		return;
	}
	// Needs fObserver still set, so derived destructors call this from their own bodies, before
	// the base is torn down.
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
