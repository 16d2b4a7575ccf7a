#pragma once

// One step of copying vertices into a batch: which components it writes, where, and
// from what. The default writer copies whole vertices.

#include <cstdint>

namespace Vyr
{

struct GeometryWriter
{
	struct Layout
	{
		uint32_t componentCount;
		uint32_t sourceStride;
		uint32_t stride;
		uint32_t isFloat;
	};

	typedef void (*Function)(void* destination, const void* source, const Layout& layout, unsigned first, unsigned count);

	enum : uint16_t
	{
		kMustBeLast = 0x8000,
		kSavedMaskBits = 0x7FFF
	};

	static const GeometryWriter& CopyGeometryWriter();

	const void* fContext;
	Function fWriter;
	uint16_t fMask;
	uint16_t fSaved;
	uint16_t fOffset;
	uint8_t fComponentCount;
	uint8_t fIsFloat;
};

} // namespace Vyr
