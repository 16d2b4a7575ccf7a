/*
 * Generates a 32-texel ramp between two premultiplied colours and wraps it in a bitmap paint. New
 * fills a BufferBitmap, copies it into a TextureBitmap and hands both to one texture resource,
 * which the paint shares. The direction becomes the bitmap's orientation, whereas an angle goes
 * into the texture transform. The paint keeps plain pointers to both buffers, so later colour
 * changes must reach the two alike.
 */
#include "Display/Paint/Vyr_GradientPaint.h"

#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResourceBitmap.h"
#include "Renderer/Vyr_TextureBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vyr
{

namespace
{

constexpr float kThreshold = 1.1920929e-7f;

// Orientation codes of the ramp bitmap for each direction: the ramp runs towards colour 1.
int OrientationForDirection(int direction)
{
	switch (direction)
	{
	case GradientPaint::kUp:
		return 1;
	case GradientPaint::kRight:
		return 0;
	case GradientPaint::kLeft:
		return 2;
	// kDown and any value outside the enum end up here.
	default:
		return 3;
	}
}

void Premultiply(uint32_t rgba, float out[4])
{
	const float alpha = (float)(rgba >> 24);
	for (int i = 0; i < 3; i++)
	{
		// Scales by alpha and drops the fraction: 200 at alpha 128 gives 100.39, stored as 100.
		out[i] = std::trunc(alpha / 255.f * (float)((rgba >> (8 * i)) & 0xFF));
	}
	out[3] = alpha;
}

} // namespace

void GradientPaint::FillRamp(uint8_t* texels, uint32_t color1, uint32_t color2)
{
	float c1[4];
	float c2[4];
	Premultiply(color1, c1);
	Premultiply(color2, c2);
	constexpr int last = kTexelCount - 1;
	for (int k = 0; k < kTexelCount; k++)
	{
		const float t = (float)k / (float)last;
		for (int channel = 0; channel < 4; channel++)
		{
			// t weighs colour 1: from 0 in colour 2 to 255 in colour 1, texel 15 gets 15 / 31 x
			// 255 = 123.39, cut to 123.
			const float value = std::fma(t, c1[channel], (1.f - t) * c2[channel]);
			texels[4 * k + channel] = (uint8_t)std::clamp(std::trunc(value), 0.f, 255.f);
		}
	}
	// The two end texels hold the plain premultiplied colours; GetColorByte reads them back from
	// there.
	for (int channel = 0; channel < 4; channel++)
	{
		texels[4 * last + channel] = (uint8_t)c1[channel];
		texels[channel] = (uint8_t)c2[channel];
	}
}

GradientPaint* GradientPaint::New(TextureFactory& factory, uint32_t color1, uint32_t color2, int direction, float angle)
{
	Vyr_Allocator* allocator = factory.GetDisplay().GetAllocator();
	auto* bitmap = new BufferBitmap(allocator, 1, kTexelCount, PlatformBitmap::kRGBA, OrientationForDirection(direction));
	bitmap->SetProperty(PlatformBitmap::kIsPremultiplied, true);
	FillRamp(bitmap->WriteAccess(), color1, color2);
	// Coordinates shrunk by 31/32 about the middle land on the first and last texel centres.
	bitmap->SetTextureScale(31.f / 32.f, 31.f / 32.f);

	auto* texels = new TextureBitmap(allocator, 1, kTexelCount, kTextureFormatRGBA, kTextureFilterLinear);
	// Both buffers have the same layout, 32 texels of 4 bytes, so one copy of 128 bytes carries
	// the ramp over.
	std::memcpy(texels->WriteAccess(), bitmap->WriteAccess(), 4 * kTexelCount);
	SharedPtr<TextureResource> resource(new TextureResourceBitmap(factory, texels, bitmap));

	auto* paint = new GradientPaint(resource, texels, bitmap);
	// An angle of about 0 leaves the transform unmade, and the paint then reads as the identity.
	if (std::fabs(angle) >= kThreshold)
	{
		paint->GetTextureTransform().SetProperty(Transform::kRotation, angle);
	}
	paint->Invalidate(kTextureTransformFlag);
	return paint;
}

GradientPaint::GradientPaint(const SharedPtr<TextureResource>& resource, TextureBitmap* texture, BufferBitmap* bitmap) :
	BitmapPaint(resource),
	fTexels(texture),
	fBitmap(bitmap)
{
	SetType(kGradient);
}

Paint* GradientPaint::AsPaint(int kind)
{
	// Code that asks for a bitmap paint gets a gradient too, although its type is kGradient.
	return kBitmap == kind || kGradient == kind ? this : nullptr;
}

uint8_t GradientPaint::GetColorByte(int color, int channel) const
{
	// Any colour number but 1 means colour 2. The channel is masked to 0 to 3 below, so the index
	// stays inside the texel.
	const int texel = 1 == color ? kTexelCount - 1 : 0;
	return fBitmap->WriteAccess()[4 * texel + (channel & 3)];
}

void GradientPaint::SetColorByte(int color, int channel, float value)
{
	const int texel = 1 == color ? kTexelCount - 1 : 0;
	// 0.5 gives 127 and 1.2 is held at 255. NaN is caught first because clamp would let it
	// through, and its conversion to a byte is undefined.
	const float scaled = std::isnan(value) ? 0.f : std::clamp(std::trunc(value * 255.f), 0.f, 255.f);
	const int offset = 4 * texel + (channel & 3);
	fBitmap->WriteAccess()[offset] = (uint8_t)scaled;
	// The bitmap answers GetColorByte and the texture buffer feeds the upload, so both take the
	// byte.
	fTexels->WriteAccess()[offset] = (uint8_t)scaled;
	fTexels->Invalidate();
	// The observer may be null, and then there is no object to tell of the change.
	if (GetObserver())
	{
		GetObserver()->Invalidate(DisplayObject::kPaintFlag);
	}
}

} // namespace Vyr
