// Paints: packed colours, their observers' dirty bits, blend round trips, vertex colouring,
// the gradient ramp and the buffer bitmap's pixel operations.

#include "../DisplayFixture.h"
#include "../ShapeFixture.h"

#include "Display/Paint/Vyr_BitmapPaint.h"
#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Paint/Vyr_GradientPaint.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_RenderData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Vyr;

namespace
{

std::unique_ptr<Paint> Colour(uint32_t rgba)
{
	// The helper returns a plain pointer, and wrapping it here makes the caller the owner.
	return std::unique_ptr<Paint>(VyrTest::ColorPaint(rgba));
}

TEST(Paint, NewColorBytesPacksRedLowestAndAlphaHighest)
{
	std::unique_ptr<Paint> paint(Paint::NewColorBytes(SharedPtr<TextureResource>(), 0x11, 0x22, 0x33, 0x44));
	EXPECT_EQ(0x44332211u, paint->GetColor());
	EXPECT_EQ(Paint::kColor, paint->GetType());
	EXPECT_FALSE(paint->IsTextured());
}

TEST(Paint, ChangesReachTheObserverAsItsOwnBits)
{
	// Declared before the paint and therefore destroyed after it.
	VyrTest::FilledRect observer(nullptr, 10, 10);
	std::unique_ptr<Paint> paint = Colour(0xFF0000FF);
	paint->SetObserver(&observer);
	// The cases share one paint and depend on their order: the first repeats the colour it was
	// made with, and "same blend" needs the blend still to be normal. A change that alters nothing
	// must report no bits.
	const struct
	{
		const char* what;
		std::function<void(Paint&)> change;
		uint16_t observerBits;
	} cases[] = {
		{"same colour", [](Paint& p)
			{ p.SetColor(0xFF0000FF); },
			0},
		{"new colour", [](Paint& p)
			{ p.SetColor(0xFF00FF00); },
			DisplayObject::kColorFlag},
		{"same blend", [](Paint& p)
			{ p.SetBlend(RenderTypes::kNormal); },
			0},
		{"new blend", [](Paint& p)
			{ p.SetBlend(RenderTypes::kAdditive); },
			DisplayObject::kPaintFlag},
		{"new equation", [](Paint& p)
			{ p.SetBlendEquation(RenderTypes::kSubtractEquation); },
			DisplayObject::kPaintFlag},
		{"vertex effect data", [](Paint& p)
			{ p.Invalidate(Paint::kEffectVertexFlag); },
			DisplayObject::kColorFlag},
		{"uniform effect data", [](Paint& p)
			{ p.Invalidate(Paint::kEffectUniformFlag); },
			DisplayObject::kPaintFlag},
		{"texture coordinates", [](Paint& p)
			{ p.Invalidate(Paint::kTextureTransformFlag); },
			DisplayObject::kGeometryFlag},
		{"no effect to remove", [](Paint& p)
			{ p.SetEffect(nullptr); },
			0},
	};
	for (const auto& c : cases)
	{
		// All sixteen bits are cleared so that whatever is set afterwards comes from this one
		// change.
		observer.ClearDirty(0xFFFF);
		c.change(*paint);
		// Geometry also marks the bounds.
		EXPECT_EQ(c.observerBits, observer.GetDirtyFlags() & ~DisplayObject::kStageBoundsFlag) << c.what;
	}
	// The paint gives up its observer before either of them is destroyed.
	paint->SetObserver(nullptr);
}

TEST(Paint, BlendTypesReadBackByNameOrAsCustom)
{
	std::unique_ptr<Paint> paint = Colour(0xFFFFFFFF);
	EXPECT_EQ(RenderTypes::kNormal, paint->GetBlend());
	paint->SetBlend(RenderTypes::kAdditive);
	EXPECT_EQ(RenderTypes::kAdditive, paint->GetBlend());
	paint->SetBlend(RenderTypes::kMultiply);
	EXPECT_EQ(RenderTypes::kMultiply, paint->GetBlend());
	// These separate colour and alpha factors match no named blend type, so the paint can only
	// answer kCustom.
	paint->SetBlendMode(BlendMode(BlendMode::kOne, BlendMode::kOne, BlendMode::kZero, BlendMode::kSrcAlpha));
	EXPECT_EQ(RenderTypes::kCustom, paint->GetBlend());

	RenderData data;
	// Updating does two things: it copies the blend mode into the render data and it clears the
	// paint's blend bit, so the same change is not applied twice.
	paint->UpdatePaint(data);
	EXPECT_EQ(paint->GetBlendMode(), data.fBlendMode);
	EXPECT_FALSE(paint->IsDirty(Paint::kBlendFlag));
}

// Colours written for an object alpha: modulated, premultiplied, and scaled by per-vertex colours with >> 8.
TEST(Paint, UpdateColorArithmetic)
{
	const struct
	{
		uint32_t paint;
		uint8_t alpha;
		bool perVertex;
		uint32_t expected;
	} cases[] = {
		{0xFF336699, 255, false, 0xFF336699},
		{0x80FFFFFF, 255, false, 0x807F7F7F},
		{0xFFFFFFFF, 128, false, 0x7F7E7E7E},
		{0xFF808080, 255, true, 0xFE7F7F7F},
		{0xFFFFFFFF, 255, true, 0xFFFFFFFF},
	};
	for (const auto& c : cases)
	{
		Geometry geometry(nullptr, Geometry::kTriangleStrip, 4, 0, false);
		geometry.SetVerticesUsed(4);
		Array<uint32_t> colors(nullptr);
		if (c.perVertex)
		{
			colors.PadToSize(4, 0xFFFFFFFF);
			geometry.AttachPerVertexColors(&colors, 4);
		}
		std::unique_ptr<Paint> paint = Colour(c.paint);
		EXPECT_EQ(4u, paint->UpdateColor(geometry, c.alpha));
		// The last of the four vertices is checked, so a loop that stopped early would show.
		const Geometry::Vertex& v = geometry.GetVertexData()[3];
		const uint32_t written = uint32_t(v.rs) | uint32_t(v.gs) << 8 | uint32_t(v.bs) << 16 | uint32_t(v.as) << 24;
		EXPECT_EQ(c.expected, written) << std::hex << c.paint << " alpha " << std::dec << int(c.alpha);
	}
}

// A colour list shorter than the vertices in use is read only as far as it goes.
TEST(Paint, PerVertexColoursPastTheListCountAsWhite)
{
	Geometry geometry(nullptr, Geometry::kTriangleStrip, 4, 0, false);
	geometry.SetVerticesUsed(4);
	Array<uint32_t> colors(nullptr);
	geometry.AttachPerVertexColors(&colors, 2);
	// The array is empty until it is attached, so the entry is written only after that. It is
	// opaque red, which is why vertex 0 has no green while vertex 3, past the list's two entries,
	// has full green.
	colors.WriteAccess()[0] = 0xFF0000FF;
	std::unique_ptr<Paint> paint = Colour(0xFFFFFFFF);
	EXPECT_EQ(4u, paint->UpdateColor(geometry, 255));
	EXPECT_EQ(255, geometry.GetVertexData()[0].rs);
	EXPECT_EQ(0, geometry.GetVertexData()[0].gs);
	EXPECT_EQ(255, geometry.GetVertexData()[3].gs);
}

TEST(Paint, KindsAnswerAsPaint)
{
	std::unique_ptr<Paint> colour = Colour(0xFFFFFFFF);
	// A bitmap paint counts as textured because of its kind, even with no texture resource behind
	// it.
	BitmapPaint bitmap{SharedPtr<TextureResource>()};
	EXPECT_EQ(colour.get(), colour->AsPaint(Paint::kColor));
	EXPECT_EQ(nullptr, colour->AsPaint(Paint::kBitmap));
	EXPECT_EQ(&bitmap, bitmap.AsPaint(Paint::kBitmap));
	EXPECT_EQ(nullptr, bitmap.AsPaint(Paint::kGradient));
	EXPECT_TRUE(bitmap.IsTextured());
	EXPECT_EQ(0, bitmap.GetBitmapRotation());
}

TEST(GradientPaint, RampBetweenTwoColours)
{
	VyrTest::DisplayGame game("");
	ASSERT_EQ(0, game.loadResult);
	TextureFactory& factory = game.display().GetTextureFactory();
	std::unique_ptr<GradientPaint> red(GradientPaint::New(factory, 0xFF0000FF, 0xFFFF0000, GradientPaint::kDown, 0));
	ASSERT_NE(nullptr, red->GetBitmap());
	const uint8_t* texels = static_cast<const uint8_t*>(red->GetBitmap()->GetBits());
	auto texel = [texels](int k)
	{ return uint32_t(texels[4 * k]) | uint32_t(texels[4 * k + 1]) << 8 | uint32_t(texels[4 * k + 2]) << 16 | uint32_t(texels[4 * k + 3]) << 24; };
	// The ramp runs backwards: colour 1 is at the last of 32 texels and colour 2 at texel 0. At
	// texel 16 red is 255 * 16 / 31 = 131 (0x83) and blue 255 * 15 / 31 = 123 (0x7B), both cut
	// down to whole numbers.
	EXPECT_EQ(0xFF0000FFu, texel(31));
	EXPECT_EQ(0xFFFF0000u, texel(0));
	EXPECT_EQ(0xFF7B0083u, texel(16));
	EXPECT_EQ(Paint::kGradient, red->GetType());
	EXPECT_NE(nullptr, red->AsPaint(Paint::kBitmap));
	EXPECT_NE(nullptr, red->AsPaint(Paint::kGradient));
	EXPECT_TRUE(red->IsDirty(Paint::kTextureTransformFlag));
	// 180 and -180 are the same turn, so either sign is accepted.
	EXPECT_EQ(180, std::abs(red->GetBitmapRotation()));

	// Half-transparent colour 1 is stored premultiplied.
	std::unique_ptr<GradientPaint> faint(GradientPaint::New(factory, 0x80FF8040, 0xFF000000, GradientPaint::kUp, 30));
	// With alpha 0x80 the stored bytes are 64 * 128 / 255 = 32, 128 * 128 / 255 = 64 and 255 * 128
	// / 255 = 128. Dividing by 255 matters for the last one, as a shift by 8 would give 127.
	EXPECT_EQ(0x20, faint->GetColorByte(1, 0));
	EXPECT_EQ(0x40, faint->GetColorByte(1, 1));
	EXPECT_EQ(0x80, faint->GetColorByte(1, 2));
	EXPECT_EQ(0x80, faint->GetColorByte(1, 3));
	Transform transform;
	faint->GetTransform(transform);
	// The angle of 30 goes into the transform only. The bitmap rotation depends on the direction
	// and stays 0 for kUp.
	EXPECT_FLOAT_EQ(30.f, transform.GetRotation());
	EXPECT_EQ(0, faint->GetBitmapRotation());

	// Written bytes are clamped, so values outside 0 to 1 and NaN stay bytes.
	const struct
	{
		float value;
		uint8_t expected;
	} writes[] = {{0.5f, 127}, {2.f, 255}, {-1.f, 0}, {NAN, 0}, {1.f, 255}};
	for (const auto& w : writes)
	{
		red->SetColorByte(2, 1, w.value);
		EXPECT_EQ(w.expected, red->GetColorByte(2, 1)) << w.value;
	}
}

// Three columns leave a middle pixel that has no partner in its row. Swapping over the full width
// instead of half of it would exchange each pair twice and restore the original picture.
TEST(BufferBitmap, FlipMirrorsEachPairOnce)
{
	const struct
	{
		bool x, y;
		uint8_t expected[6];
	} cases[] = {
		{false, false, {1, 2, 3, 4, 5, 6}},
		{true, false, {3, 2, 1, 6, 5, 4}},
		{false, true, {4, 5, 6, 1, 2, 3}},
		{true, true, {6, 5, 4, 3, 2, 1}},
	};
	for (const auto& c : cases)
	{
		BufferBitmap bitmap(nullptr, 3, 2, PlatformBitmap::kMask);
		for (int i = 0; i < 6; i++)
		{
			bitmap.WriteAccess()[i] = uint8_t(i + 1);
		}
		// Flipping both ways reverses all six pixels, as a half turn would.
		bitmap.Flip(c.x, c.y);
		for (int i = 0; i < 6; i++)
		{
			EXPECT_EQ(c.expected[i], bitmap.WriteAccess()[i]) << c.x << c.y << " at " << i;
		}
	}
}

TEST(BufferBitmap, UndoPremultipliedAlpha)
{
	BufferBitmap bitmap(nullptr, 2, 1, PlatformBitmap::kRGBA);
	// The first pixel has alpha 0 and keeps its colours, since there is nothing to divide by. In
	// the second, 64 * 255 / 128 = 127.5 is cut to 127, and alpha itself is not changed.
	const uint8_t pixels[8] = {10, 20, 30, 0, 64, 64, 64, 128};
	std::copy(pixels, pixels + 8, bitmap.WriteAccess());
	bitmap.UndoPremultipliedAlpha();
	const uint8_t expected[8] = {10, 20, 30, 0, 127, 127, 127, 128};
	for (int i = 0; i < 8; i++)
	{
		EXPECT_EQ(expected[i], bitmap.WriteAccess()[i]) << i;
	}
}

} // namespace
