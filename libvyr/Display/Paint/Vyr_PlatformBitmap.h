// Vyr::PlatformBitmap: pixels that live outside the renderer (decoded images, text,
// engine-filled buffers), with their format, filtering and orientation.
#pragma once

#include <cstdint>

namespace Vyr
{

class PlatformBitmap
{
public:
	enum Format : int
	{
		kUndefined = 0,
		kMask = 1,
		kRGB = 2,
		kRGBA = 3,
		kBGRA = 4,
		kARGB = 5,
		kABGR = 6,
		kLuminanceAlpha = 7,
	};

	enum Property : uint32_t
	{
		kIsPremultiplied = 0x1,
		kIsBitsFullResolution = 0x2,
		kIsBitsAutoRotated = 0x4,
		kIsNearestAvailablePixelDensity = 0x8,
	};

	enum Orientation
	{
		kUp = 1,
	};

	PlatformBitmap();
	virtual ~PlatformBitmap() = default;

	virtual const void* GetBits() const = 0;
	virtual void FreeBits() const = 0;
	virtual uint32_t Width() const = 0;
	virtual uint32_t Height() const = 0;
	virtual Format GetFormat() const = 0;
	virtual uint32_t UprightWidth() const { return Width(); }
	virtual uint32_t UprightHeight() const { return Height(); }
	virtual bool WasScaled() const;
	virtual float GetScale() const { return 1.0f; }
	virtual bool IsProperty(uint32_t) const { return false; }
	virtual void SetProperty(uint32_t, bool) {}
	virtual int GetOrientation() const { return kUp; }
	virtual int GetByteAlignment() const { return 4; }
	virtual void Lock() {}
	virtual void Unlock() {}

	static int BytesPerPixel(int format);
	// Signed degrees from one orientation code to another.
	static int CalculateRotation(int from, int to);
	// Writes the byte indexes of alpha and the three colours (-1 when the format has none).
	static bool GetColorByteIndexes(int format, int* alpha, int* color1, int* color2, int* color3);

	uint32_t NumBytes() const;
	int DegreesToUprightBits() const;
	// True when the alpha of pixel (column, row) is above threshold; false outside.
	bool HitTest(int column, int row, uint8_t threshold) const;

	uint8_t GetMagFilter() const { return fMagFilter; }
	uint8_t GetMinFilter() const { return fMinFilter; }
	uint8_t GetWrapX() const { return fWrapX; }
	uint8_t GetWrapY() const { return fWrapY; }
	void SetMagFilter(uint8_t value) { fMagFilter = value; }
	void SetMinFilter(uint8_t value) { fMinFilter = value; }
	void SetWrapX(uint8_t value) { fWrapX = value; }
	void SetWrapY(uint8_t value) { fWrapY = value; }
	// How often the texture repeats across a shape; 0 means unset.
	float GetTextureScaleX() const { return fTextureScaleX; }
	float GetTextureScaleY() const { return fTextureScaleY; }
	void SetTextureScale(float sx, float sy)
	{
		fTextureScaleX = sx;
		fTextureScaleY = sy;
	}

private:
	uint8_t fMagFilter;
	uint8_t fMinFilter;
	uint8_t fWrapX;
	uint8_t fWrapY;
	float fTextureScaleX = 0.f;
	float fTextureScaleY = 0.f;
};

} // namespace Vyr
