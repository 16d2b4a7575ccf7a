// Offscreen surfaces on the headless EGL host: their framebuffer and power-of-two texture,
// the size cap, and the GL stream's read-back of what was drawn into them.

#include "PixelFixture.h"
#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Scene/Vyr_GLRenderingStream.h"
#include "Renderer/GL/Vyr_OffscreenSurface.h"
#include "linux/EGL/Vyr_EGLHost.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using VyrTest::kBlue;
using VyrTest::kRed;

// Side of the square screen framebuffer in pixels, so its last pixel is at (15, 15).
constexpr int kPixels = 16;

// Supplies nothing but a size, which is all these tests need from the surface an offscreen one is
// modelled on.
class Parent : public Vyr::PlatformSurface
{
public:
	Parent(int32_t width, int32_t height) :
		fWidth(width),
		fHeight(height)
	{
	}
	void SetCurrent() override {}
	void Flush() override {}
	int32_t Width() const override { return fWidth; }
	int32_t Height() const override { return fHeight; }

private:
	int32_t fWidth;
	int32_t fHeight;
};

GLuint Bound(GLenum binding)
{
	GLint name = 0;
	glGetIntegerv(binding, &name);
	return GLuint(name);
}

void Clear(uint32_t color)
{
	// Red is in the lowest byte and alpha in the highest, the order in which Read packs its
	// result. 0xFF0000FF thus clears to red 1, green 0, blue 0, alpha 1.
	glClearColor(float(color & 0xFF) / 255, float((color >> 8) & 0xFF) / 255, float((color >> 16) & 0xFF) / 255,
		float(color >> 24) / 255);
	glClear(GL_COLOR_BUFFER_BIT);
}

class OffscreenSurfacePixelTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		host = VyrTest::CurrentPixelHost<kPixels>();
		if (!host)
		{
			// The allocator stays null on this path, which is why TearDown tests it before
			// destroying it.
			return;
		}
		allocator = Vyr_AllocatorCreate();
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		glViewport(0, 0, kPixels, kPixels);
		Clear(kBlue);
	}

	void TearDown() override
	{
		if (allocator)
		{
			Vyr_AllocatorDestroy(allocator);
		}
	}

	// One pixel of the bound framebuffer read by the GL stream, 0 when nothing was read.
	uint32_t Read(int x, int y)
	{
		// A new bitmap for each read keeps an earlier pixel from passing for the result of a read
		// that wrote nothing.
		Vyr::BufferBitmap bitmap(allocator, 1, 1, Vyr::PlatformBitmap::kRGBA);
		stream.ReadFrameBuffer(bitmap, x, y, 1, 1);
		const uint8_t* p = bitmap.WriteAccess();
		return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
	}

	Vyr::EGLHost* host = nullptr;
	Vyr_Allocator* allocator = nullptr;
	Vyr::GLRenderingStream stream{nullptr};
};

TEST_F(OffscreenSurfacePixelTest, DrawingGoesIntoATextureOfPowerOfTwoSidesAndNotToTheScreen)
{
	// The parent is a temporary that is gone after this statement, so the sizes checked below must
	// have been taken over during construction.
	auto surface = std::make_unique<Vyr::OffscreenSurface>(Parent(300, 200));
	ASSERT_NE(surface->GetFramebufferName(), 0u);
	ASSERT_NE(surface->GetTextureName(), 0u);
	EXPECT_EQ(surface->Width(), 300);
	EXPECT_EQ(surface->Height(), 200);
	EXPECT_EQ(surface->ScaledWidth(), 300);
	EXPECT_EQ(surface->DeviceHeight(), 200);
	EXPECT_EQ(surface->GetOrientation(), 1);
	// Making the surface has to bind its own framebuffer and texture for a while. Both bindings
	// must be back at 0 afterwards, or later drawing would land in the new texture.
	EXPECT_EQ(Bound(GL_FRAMEBUFFER_BINDING), 0u) << "the screen stays bound";
	EXPECT_EQ(Bound(GL_TEXTURE_BINDING_2D), 0u);

	surface->SetCurrent();
	EXPECT_EQ(Bound(GL_FRAMEBUFFER_BINDING), surface->GetFramebufferName());
	ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
	// Each side is rounded up to a power of two: 300 becomes 512 and 200 becomes 256.
	glViewport(0, 0, 512, 256);
	Clear(kRed);
	surface->Flush();
	EXPECT_EQ(Read(0, 0), kRed);
	EXPECT_EQ(Read(511, 255), kRed) << "the texture is 512 x 256";
	// Mesa writes nothing for pixels outside the framebuffer.
	EXPECT_EQ(Read(512, 0), 0u);
	EXPECT_EQ(Read(0, 256), 0u);

	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	// The screen's far corner still has the blue from SetUp, so the red clear went only into the
	// texture.
	EXPECT_EQ(Read(kPixels - 1, kPixels - 1), kBlue);

	// The names are saved first because the surface cannot be asked for them once it is destroyed.
	GLuint framebuffer = surface->GetFramebufferName();
	GLuint texture = surface->GetTextureName();
	surface.reset();
	EXPECT_FALSE(glIsFramebuffer(framebuffer));
	EXPECT_FALSE(glIsTexture(texture));
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OffscreenSurfacePixelTest, ASurfaceMadeWhileAnotherIsCurrentRebindsThatOne)
{
	Vyr::OffscreenSurface first(Parent(8, 8));
	first.SetCurrent();
	Vyr::OffscreenSurface second(Parent(8, 8));
	EXPECT_NE(second.GetFramebufferName(), first.GetFramebufferName());
	// The binding to restore is whatever was current before, here the first surface, and not
	// simply the screen.
	EXPECT_EQ(Bound(GL_FRAMEBUFFER_BINDING), first.GetFramebufferName());
}

TEST_F(OffscreenSurfacePixelTest, AboveTheSizeCapASurfaceHasNoFramebufferAndBindsTheScreen)
{
	const struct
	{
		int32_t width, height;
		bool made;
		int cornerX, cornerY;
	} cases[] = {
		{3380, 10, false, 0, 0},
		{10, 3380, false, 0, 0},
		{3379, 10, true, 4095, 15},
		{10, 3379, true, 15, 4095},
	};
	Vyr::OffscreenSurface other(Parent(8, 8));
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
		Vyr::OffscreenSurface surface(Parent(c.width, c.height));
		EXPECT_EQ(surface.Width(), c.width);
		EXPECT_EQ(surface.Height(), c.height);
		EXPECT_EQ(surface.GetFramebufferName() != 0, c.made);
		EXPECT_EQ(surface.GetTextureName() != 0, c.made);
		// Another framebuffer is made current first, so that finding 0 bound for an oversized
		// surface shows that its SetCurrent really bound the screen.
		other.SetCurrent();
		surface.SetCurrent();
		if (!c.made)
		{
			EXPECT_EQ(Bound(GL_FRAMEBUFFER_BINDING), 0u);
			continue;
		}
		glViewport(0, 0, c.cornerX + 1, c.cornerY + 1);
		Clear(kRed);
		EXPECT_EQ(Read(c.cornerX, c.cornerY), kRed);
		// The surface is destroyed at the end of this pass, so its framebuffer is unbound
		// beforehand.
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
	}
}

TEST_F(OffscreenSurfacePixelTest, TheStreamReadsOnlyRectanglesThatFitTheBitmap)
{
	// Bottom row red, the rest blue.
	glEnable(GL_SCISSOR_TEST);
	// glClear respects the scissor box, so only row 0 turns red. The test is switched off again at
	// once, or it would limit later clears as well.
	glScissor(0, 0, kPixels, 1);
	Clear(kRed);
	glDisable(GL_SCISSOR_TEST);

	Vyr::BufferBitmap bitmap(allocator, 2, 2, Vyr::PlatformBitmap::kRGBA);
	stream.ReadFrameBuffer(bitmap, 0, 0, 2, 2);
	const uint8_t* bytes = bitmap.WriteAccess();
	auto pixel = [bytes](int i)
	{ return uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24; };
	EXPECT_EQ(pixel(0), kRed) << "the bottom row comes first";
	EXPECT_EQ(pixel(1), kRed);
	EXPECT_EQ(pixel(2), kBlue);
	EXPECT_EQ(pixel(3), kBlue);

	Vyr::BufferBitmap small(allocator, 2, 2, Vyr::PlatformBitmap::kRGBA);
	const struct
	{
		// 3 x 1 has fewer pixels than the bitmap's four but is wider than its row, so each side
		// has to be checked by itself and not just the area. The last two sizes are empty or
		// negative.
		int width, height;
	} tooLarge[] = {{4, 4}, {3, 1}, {1, 3}, {0, 1}, {-1, 1}};
	for (const auto& size : tooLarge)
	{
		stream.ReadFrameBuffer(small, 0, 0, size.width, size.height);
	}
	// 2 x 2 pixels of four bytes are 16 bytes, all still zero after the five refused reads.
	for (int i = 0; i < 16; ++i)
	{
		EXPECT_EQ(small.WriteAccess()[i], 0) << i;
	}
	// A 2 x 2 RGBA read needs 16 bytes, exactly what this 4 x 4 mask holds, so the refusal has to
	// come from the format and not from the total size.
	Vyr::BufferBitmap mask(allocator, 4, 4, Vyr::PlatformBitmap::kMask);
	stream.ReadFrameBuffer(mask, 0, 0, 2, 2);
	for (int i = 0; i < 16; ++i)
	{
		EXPECT_EQ(mask.WriteAccess()[i], 0) << "one byte a pixel holds no RGBA row";
	}
}

} // namespace
