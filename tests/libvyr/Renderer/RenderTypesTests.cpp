// Blend names and numbers, colours, matrices and the precise clock.

#include "Renderer/Vyr_BlendMode.h"
#include "Renderer/Vyr_MatrixFunctions.h"
#include "Renderer/Vyr_PreciseTime.h"
#include "Renderer/Vyr_RGBA.h"
#include "Renderer/Vyr_RenderTypes.h"

#include <gtest/gtest.h>

#include <cmath>

using Vyr::BlendMode;
using Vyr::RenderTypes;

namespace
{

TEST(RenderTypes, EveryBlendTypeNameRoundTrips)
{
	// The loop trusts the enum to run without gaps from kNormal up to kNumBlendTypes, so a type
	// added without a matching name in both directions fails here.
	for (int type = RenderTypes::kNormal; type < RenderTypes::kNumBlendTypes; type++)
	{
		const char* name = RenderTypes::StringForBlendType((RenderTypes::_BlendType)type);
		EXPECT_EQ(type, RenderTypes::BlendTypeForString(name)) << name;
	}
	EXPECT_STREQ("normal", RenderTypes::StringForBlendType((RenderTypes::_BlendType)17));
	// Lookups by name have no error value: a string that matches no type, like null, comes back as
	// kNormal.
	EXPECT_EQ(RenderTypes::kNormal, RenderTypes::BlendTypeForString("Add"));
	EXPECT_EQ(RenderTypes::kNormal, RenderTypes::BlendTypeForString(nullptr));
}

TEST(RenderTypes, BlendTypesRoundTripThroughTheirFactors)
{
	for (bool premultiplied : {true, false})
	{
		// kCustom ends the loop because it is the answer for factors that match no named type, so
		// it has nothing to round-trip.
		for (int type = RenderTypes::kNormal; type < RenderTypes::kCustom; type++)
		{
			const BlendMode mode((RenderTypes::_BlendType)type, premultiplied);
			RenderTypes::_BlendType expected = (RenderTypes::_BlendType)type;
			if (RenderTypes::kSrcOver == type)
			{
				expected = RenderTypes::kNormal; // srcOver is normal's factors
			}
			EXPECT_EQ(expected, RenderTypes::BlendTypeForBlendMode(mode, premultiplied))
				<< RenderTypes::StringForBlendType((RenderTypes::_BlendType)type) << " premultiplied " << premultiplied;
		}
	}
	EXPECT_EQ(RenderTypes::kAdditive, RenderTypes::BlendTypeForBlendMode(BlendMode(RenderTypes::kAdditive, true), true));
	// The premultiplied flag given to the lookup must be the one the mode was built with. Additive
	// built for straight alpha has other factors than premultiplied additive, so here it matches
	// nothing and gives kCustom.
	EXPECT_EQ(RenderTypes::kCustom, RenderTypes::BlendTypeForBlendMode(BlendMode(RenderTypes::kAdditive, false), true));
	EXPECT_EQ(RenderTypes::kSrcIn, RenderTypes::BlendTypeForBlendMode(BlendMode(RenderTypes::kSrcIn, true), true));
	EXPECT_EQ(RenderTypes::kCustom, RenderTypes::PorterDuffForBlendMode(BlendMode(BlendMode::kOne, BlendMode::kZero, BlendMode::kZero, BlendMode::kOne)));
	EXPECT_TRUE(BlendMode(RenderTypes::kSrcOver, true) == BlendMode());
}

TEST(RenderTypes, BlendFactorNamesAndGLValues)
{
	for (int param = BlendMode::kZero; param < BlendMode::kNumParams; param++)
	{
		EXPECT_EQ(param, BlendMode::ParamForString(BlendMode::StringForParam((BlendMode::_Param)param)));
	}
	EXPECT_EQ(BlendMode::kUnknown, BlendMode::ParamForString("one minus"));
	EXPECT_EQ(BlendMode::kUnknown, BlendMode::ParamForString(nullptr));
	// A factor out of range gives null, not a default name as StringForBlendType does, so callers
	// must check before they print it.
	EXPECT_EQ(nullptr, BlendMode::StringForParam((BlendMode::_Param)11));
	EXPECT_EQ(BlendMode::kZero, BlendMode::ParamForGLenum(0));
	EXPECT_EQ(BlendMode::kOne, BlendMode::ParamForGLenum(1));
	// 771 and 776 are OpenGL's 0x0303 and 0x0308.
	EXPECT_EQ(BlendMode::kOneMinusSrcAlpha, BlendMode::ParamForGLenum(771));
	EXPECT_EQ(BlendMode::kSrcAlphaSaturate, BlendMode::ParamForGLenum(776));
}

TEST(RenderTypes, EquationsFiltersAndWraps)
{
	for (int equation = 0; equation < RenderTypes::kNumBlendEquations; equation++)
	{
		const char* name = RenderTypes::StringForBlendEquation((RenderTypes::_BlendEquation)equation);
		EXPECT_EQ(equation, RenderTypes::BlendEquationForString(name)) << name;
	}
	EXPECT_STREQ("add", RenderTypes::StringForBlendEquation((RenderTypes::_BlendEquation)9));
	EXPECT_EQ(RenderTypes::kNearestTextureFilter, RenderTypes::TextureFilterForString("nearest"));
	// Each lookup has its own fallback: linear for filters, clampToEdge for wraps and "add" for
	// equations.
	EXPECT_EQ(RenderTypes::kLinearTextureFilter, RenderTypes::TextureFilterForString("bogus"));
	EXPECT_EQ(RenderTypes::kMirroredRepeatWrap, RenderTypes::TextureWrapForString("mirroredRepeat"));
	EXPECT_STREQ("clampToEdge", RenderTypes::StringForTextureWrap((RenderTypes::_TextureWrap)7));
	EXPECT_EQ(RenderTypes::kNearestTextureFilter, RenderTypes::Convert(Vyr::kTextureFilterNearest));
	EXPECT_EQ(Vyr::kTextureFilterNearest, RenderTypes::Convert(RenderTypes::kNearestTextureFilter));
	EXPECT_EQ(Vyr::kTextureWrapRepeat, RenderTypes::Convert(RenderTypes::kRepeatWrap));
}

TEST(RenderTypes, Colours)
{
	Vyr::RGBA half = {255, 255, 255, 128};
	half.PremultiplyAlpha();
	// The product is cut off, not rounded: 255 * 128 / 256 is 127.5 and gives 127. Alpha itself
	// stays as it was.
	EXPECT_EQ(127, half.r);
	EXPECT_EQ(128, half.a);
	Vyr::RGBA opaque = {10, 20, 30, 255};
	opaque.PremultiplyAlpha();
	// Full alpha must leave the colour exact. Multiplying and shifting by eight alone would turn
	// 10 into 2550 >> 8, which is 9.
	EXPECT_EQ(10, opaque.r);
	opaque.ModulateAlpha(255);
	EXPECT_EQ(255, opaque.a);
	opaque.ModulateAlpha(128);
	EXPECT_EQ(127, opaque.a);
	EXPECT_EQ(0xFFFFFFFFu, Vyr::ColorWhite());
}

// Taking the arrays by reference to exactly four floats lets callers pass braced lists and makes
// the compiler reject one that is too long.
static void
ExpectPoint(const float* m, const float (&in)[4], const float (&expected)[4])
{
	float out[4];
	Vyr::MultiplyVec4Mat4(in, m, out);
	for (int i = 0; i < 4; i++)
	{
		EXPECT_NEAR(expected[i], out[i], 1e-5f) << "component " << i;
	}
}

TEST(Matrices, OrthoMapsTheBoxCornersToClipSpace)
{
	float m[16];
	// Bottom is 480 and top is 0, so y grows downwards: (0, 0) lands at the upper left of clip
	// space, (-1, 1), and z 1 turns into -1.
	Vyr::CreateOrthoMatrix(0.f, 320.f, 480.f, 0.f, -1.f, 1.f, m);
	ExpectPoint(m, {0, 0, 0, 1}, {-1, 1, 0, 1});
	ExpectPoint(m, {320, 480, 0, 1}, {1, -1, 0, 1});
	ExpectPoint(m, {160, 240, 1, 1}, {0, 0, -1, 1});

	float clip[4] = {1.f, -1.f, 0.f, 1.f};
	float window[2];
	Vyr::ClipToWindow(clip, 320, 480, window);
	EXPECT_FLOAT_EQ(320.f, window[0]);
	// Window rows count from the bottom: clip y -1 gives (-1 + 1) / 2 * 480 = 0, and clip x 1
	// gives 320.
	EXPECT_FLOAT_EQ(0.f, window[1]);
}

TEST(Matrices, LookAtPutsTheCentreOnTheNegativeZAxis)
{
	float m[16];
	Vyr::CreateViewMatrix(0, 0, 5, 0, 0, 0, 0, 1, 0, m);
	ExpectPoint(m, {0, 0, 0, 1}, {0, 0, -5, 1});
	ExpectPoint(m, {1, 2, 0, 1}, {1, 2, -5, 1});

	Vyr::CreateViewMatrix(3, 0, 0, 0, 0, 0, 0, 1, 0, m); // looking along -x: x becomes depth
	ExpectPoint(m, {0, 0, 0, 1}, {0, 0, -3, 1});
	// With the eye on +x looking along -x and y up, the view's right is world -z, so z -1 becomes
	// x 1 while the depth stays 3.
	ExpectPoint(m, {0, 0, -1, 1}, {1, 0, -3, 1});
}

TEST(Matrices, PerspectiveAndProducts)
{
	float p[16];
	Vyr::CreatePerspectiveMatrix((float)M_PI / 2.f, 2.f, 1.f, 3.f, p);
	// The cotangent of half of 90 degrees is 1, which is p[5]; p[0] divides it by the aspect of 2.
	// With near 1 and far 3, p[10] is (3 + 1) / (1 - 3) = -2 and p[14] is 2 * 3 * 1 / (1 - 3) =
	// -3.
	EXPECT_NEAR(0.5f, p[0], 1e-6f);
	EXPECT_NEAR(1.f, p[5], 1e-6f);
	EXPECT_FLOAT_EQ(-2.f, p[10]);
	EXPECT_FLOAT_EQ(-1.f, p[11]);
	EXPECT_FLOAT_EQ(-3.f, p[14]);

	float t[9], r[9], tr[9];
	Vyr::Translation3x3(10.f, 0.f, t);
	Vyr::Rotation3x3(90.f, r);
	// The right-hand matrix applies first: (1, 0) turns to (0, 1) and then moves to (10, 1). The
	// other order would give (0, 11).
	Vyr::Multiply3x3(t, r, tr); // rotate first, then translate
	const float point[3] = {1.f, 0.f, 1.f};
	float out[3];
	Vyr::MultiplyVec3Mat3(point, tr, out);
	EXPECT_NEAR(10.f, out[0], 1e-5f);
	EXPECT_NEAR(1.f, out[1], 1e-5f);
}

TEST(PreciseTime, ConversionsTruncate)
{
	// Absolute time counts nanoseconds here. 1.9 ms comes back as 1 although the return value is a
	// float, so finer spans need the microsecond call.
	EXPECT_FLOAT_EQ(1.f, Vyr_PreciseAbsoluteToMilliseconds(1900000ULL));
	EXPECT_FLOAT_EQ(1900.f, Vyr_PreciseAbsoluteToMicroseconds(1900000ULL));
	const unsigned long long a = Vyr_GetPreciseAbsoluteTime();
	// Two reads may fall on the same tick, so equality has to pass.
	EXPECT_LE(a, Vyr_GetPreciseAbsoluteTime());
}

} // namespace
