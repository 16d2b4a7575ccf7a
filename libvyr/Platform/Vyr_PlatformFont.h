// Vyr::PlatformFont: the engine's abstract font; the platform makes and implements it.
#pragma once

#include "Core/Vyr_Allocator.h"

namespace Vyr
{

class PlatformFont
{
public:
	virtual ~PlatformFont() = default;

	// A new font of the same face and size that the caller owns.
	virtual PlatformFont* CloneUsing(Vyr_Allocator* allocator) const = 0;
	virtual const char* Name() const = 0;
	virtual void SetSize(float size) = 0;
	virtual float Size() const = 0;
	// The platform's own font object.
	virtual void* NativeObject() const = 0;
};

} // namespace Vyr
