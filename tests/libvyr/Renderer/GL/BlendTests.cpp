// Every blend type and equation, drawn over a known background and compared with the
// blend worked out on the CPU.

#include "GLRendererFixture.h"

#include "Renderer/Vyr_BlendMode.h"

#include <algorithm>

namespace GLTest
{
namespace
{

using Vyr::BlendMode;
using Vyr::RenderTypes;

// Gives the weight that one blend parameter puts on one channel, with colours scaled to 0..1.
// Blend asks for it twice per channel, once for the source and once for the destination, and the
// test compares the outcome with the pixel the renderer drew. Colour parameters weigh each channel
// by its own value, alpha parameters weigh all four by index 3.
float Factor(BlendMode::_Param param, const float* src, const float* dst, int channel)
{
	const bool alpha = 3 == channel;
	switch (param)
	{
	case BlendMode::kZero:
		return 0.f;
	case BlendMode::kOne:
		return 1.f;
	case BlendMode::kSrcColor:
		return src[channel];
	case BlendMode::kOneMinusSrcColor:
		return 1.f - src[channel];
	case BlendMode::kDstColor:
		return dst[channel];
	case BlendMode::kOneMinusDstColor:
		return 1.f - dst[channel];
	case BlendMode::kSrcAlpha:
		return src[3];
	case BlendMode::kOneMinusSrcAlpha:
		return 1.f - src[3];
	case BlendMode::kDstAlpha:
		return dst[3];
	case BlendMode::kOneMinusDstAlpha:
		return 1.f - dst[3];
	case BlendMode::kSrcAlphaSaturate:
		// For the test's alphas of 128 and 200 this is min(0.502, 1 - 0.784) = 0.216 on the colour
		// channels, while alpha keeps its full weight.
		return alpha ? 1.f : std::min(src[3], 1.f - dst[3]);
	default:
		// A value that matches no case weighs as source alpha, in line with the command stream
		// test, where parameter 11 is recorded as GL_SRC_ALPHA.
		return src[3];
	}
}

// Colour and alpha take their factors from separate fields of the mode. With all weights at one,
// reds of 200 and 40 give 240 when added, 160 when subtracted, and 0 in reverse because -160 is
// clamped.
Color Blend(const BlendMode& mode, RenderTypes::_BlendEquation equation, const Color& source, const Color& destination)
{
	float src[4], dst[4];
	for (int i = 0; i < 4; i++)
	{
		src[i] = source[i] / 255.f;
		dst[i] = destination[i] / 255.f;
	}
	Color result;
	for (int i = 0; i < 4; i++)
	{
		const bool alpha = 3 == i;
		const float s = src[i] * Factor(alpha ? mode.fSrcAlpha : mode.fSrcColor, src, dst, i);
		const float d = dst[i] * Factor(alpha ? mode.fDstAlpha : mode.fDstColor, src, dst, i);
		float value = s + d;
		if (RenderTypes::kSubtractEquation == equation)
		{
			value = s - d;
		}
		else if (RenderTypes::kReverseSubtractEquation == equation)
		{
			value = d - s;
		}
		else if (RenderTypes::kDisabledEquation == equation)
		{
			// With blending disabled the source replaces the background, so the weights computed
			// above are dropped.
			value = src[i];
		}
		// Sums can exceed 1 and differences can fall below 0, so the value is clamped before
		// scaling. Adding 0.5 makes the cast round to nearest instead of down.
		result[i] = (int)(std::clamp(value, 0.f, 1.f) * 255.f + 0.5f);
	}
	return result;
}

TEST_F(GLRendererTest, EveryBlendTypeAndEquationBlendsAsItsFactorsSay)
{
	const Color source = {200, 100, 50, 128};
	const Color background = {40, 80, 160, 200};
	struct Case
	{
		RenderTypes::_BlendType type;
		RenderTypes::_BlendEquation equation;
	};
	std::vector<Case> cases;
	// Counts through the enumerators by value, so the types must stay consecutive between kNormal
	// and kCustom; kCustom itself is excluded.
	for (int type = RenderTypes::kNormal; type < RenderTypes::kCustom; type++)
	{
		cases.push_back({(RenderTypes::_BlendType)type, RenderTypes::kAddEquation});
	}
	cases.push_back({RenderTypes::kNormal, RenderTypes::kSubtractEquation});
	cases.push_back({RenderTypes::kAdditive, RenderTypes::kReverseSubtractEquation});
	cases.push_back({RenderTypes::kNormal, RenderTypes::kDisabledEquation});

	for (const Case& entry : cases)
	{
		const BlendMode mode(entry.type, true);
		Frame([&]
			{
			Vyr::RenderData& data = Data( Quad( 0, 0, 32, 32, source ), ColorProgram() );
			data.fBlendMode = mode;
			data.fBlendEquation = entry.equation;
			renderer->Insert( &data );
			// A later normal draw must find blending on again.
			renderer->Insert( &Data( Quad( 40, 40, 56, 56, { 255, 255, 255, 255 } ), ColorProgram() ) ); },
			background);
		const std::string label = std::string(RenderTypes::StringForBlendType(entry.type)) + " " + RenderTypes::StringForBlendEquation(entry.equation);
		EXPECT_TRUE(Near(Blend(mode, entry.equation, source, background), Pixel(16, 16), 3)) << label;
		// A reverse subtraction left over from the first draw would show here: opaque white at
		// full weight would clamp to 0 instead of giving 255.
		EXPECT_TRUE(Near({255, 255, 255, 255}, Pixel(48, 48), 3)) << label;
	}
}

} // namespace
} // namespace GLTest
