/*
 * Supplies a unique key: the address of a static byte.
 */
#include "Display/Vyr_TesselatorMesh.h"

namespace Vyr
{

const void* TesselatorMesh::GetCacheKey()
{
	static const char key = 0;
	return &key;
}

} // namespace Vyr
