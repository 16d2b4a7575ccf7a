// Rectangles as scripts make them: a rect object with a plain colour fill.
#pragma once

#include "Display/Paint/Vyr_Paint.h"
#include "Display/Objects/Vyr_RectObject.h"
#include "Display/Geometry/Vyr_RectPath.h"
#include "Display/Paint/Vyr_TextureResource.h"

namespace VyrTest
{

// A colour paint; the colour effect needs no texture.
inline Vyr::Paint* ColorPaint(uint32_t rgba = 0xFFFFFFFF)
{
	return Vyr::Paint::NewColor(Vyr::SharedPtr<Vyr::TextureResource>(), rgba);
}

// A rect object of width x height centred on its origin, filled with rgba.
class FilledRect : public Vyr::RectObject
{
public:
	FilledRect(Vyr_Allocator* allocator, float width, float height, uint32_t rgba = 0xFFFFFFFF) :
		Vyr::RectObject(allocator, Vyr::RectPath::NewRectPath(allocator, width, height))
	{
		SetFill(ColorPaint(rgba));
	}
};

} // namespace VyrTest
