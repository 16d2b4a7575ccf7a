// Vyr::TesselatorMesh: the tesselator of meshes. Paths need only its key so far: it
// names the per-vertex z values in a path's vertex arrays.
#pragma once

namespace Vyr
{

class TesselatorMesh
{
public:
	static const void* GetCacheKey();
};

} // namespace Vyr
