#pragma once

// Pixel formats, filters and wraps of renderer textures; kept apart so that value
// types can name them without pulling in the texture classes.

namespace Vyr
{

enum TextureFormat : int
{
	kTextureFormatUnknown = 0,
	kTextureFormatAlpha = 1,
	kTextureFormatRGB = 2,
	kTextureFormatRGBA = 3,
	kTextureFormatBGRA = 4,
	kTextureFormatARGB = 5,
	kTextureFormatABGR = 6,
};

enum TextureFilter : int
{
	kTextureFilterNearest = 0,
	kTextureFilterLinear = 1,
};

enum TextureWrap : int
{
	kTextureWrapClampToEdge = 0,
	kTextureWrapRepeat = 1,
	kTextureWrapMirroredRepeat = 2,
};

} // namespace Vyr
