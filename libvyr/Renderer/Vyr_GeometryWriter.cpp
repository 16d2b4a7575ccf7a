#include "Renderer/Vyr_GeometryWriter.h"

#include "Renderer/Vyr_Geometry.h"

#include <cstring>

namespace Vyr
{

// Copies whole records of the layout's stride, so a vertex's extension vertices travel
// together when they are written as one record.
static void
CopyVertices(void* destination, const void* source, const GeometryWriter::Layout& layout, unsigned, unsigned count)
{
	memcpy(destination, source, (size_t)count * layout.stride);
}

const GeometryWriter&
GeometryWriter::CopyGeometryWriter()
{
	static const GeometryWriter sWriter = {nullptr, &CopyVertices, 0x7FFF, 0, 0, 0, 0};
	return sWriter;
}

} // namespace Vyr
