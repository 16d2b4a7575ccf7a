// Camera capture on Linux with the synthetic source (red grows from left to right): the
// front camera's frames are mirrored, a source change restarts, the same source does not,
// tear-down stops the capture, a vanished camera stops it with a warning, and the GL
// texture takes the newest frame when bound.
#include "../../../libvyr/Renderer/GL/GLContext.h"
#include "support/LogCapture.h"

#include "Renderer/Vyr_VideoTexture.h"
#include "linux/Camera/Vyr_LinuxCameraCapture.h"
#include "linux/Camera/Vyr_LinuxGLVideoTexture.h"

#include <GLES2/gl2.h>

namespace
{

using Vyr::LinuxCameraCapture;

// The synthetic source that tells how often it was stopped.
int sStops = 0;
// Reads left until the camera vanishes. At 0 the next read reports it gone; -1 only counts further
// down, so the camera stays.
int sReadsBeforeVanishing = -1;

// Forwards to a real synthetic source, counting stops and staging the loss of the camera. The
// counters are globals because the capture creates the source itself through a plain function,
// which leaves the tests no object to ask.
class CountingSource : public Vyr::MCameraSource
{
public:
	bool Start(int width, int height, std::string& error) override { return fInner->Start(width, height, error); }
	void Stop() override
	{
		++sStops;
		fInner->Stop();
	}
	bool IsRunning() const override { return fInner->IsRunning(); }
	bool Read(std::vector<uint8_t>& rgba, int& width, int& height, bool& vanished) override
	{
		// Tested before counting down: with 1, the first read succeeds and brings the counter to
		// 0, and the second reports the loss.
		if (sReadsBeforeVanishing == 0)
		{
			vanished = true;
			return false;
		}
		--sReadsBeforeVanishing;
		return fInner->Read(rgba, width, height, vanished);
	}

private:
	std::unique_ptr<Vyr::MCameraSource> fInner = LinuxCameraCapture::SyntheticSource();
};

// The position is ignored and both cameras give the same picture, so any mirroring seen in the
// tests comes from the capture.
std::unique_ptr<Vyr::MCameraSource> Counting(LinuxCameraCapture::Position)
{
	return std::make_unique<CountingSource>();
}

int RedAt(const LinuxCameraCapture& capture, int x)
{
	// Red is the first of four bytes per pixel, taken from the middle row. For 640 × 480 and x =
	// 639 the index is (240 × 640 + 639) × 4.
	return capture.GetFrame()[(size_t(capture.GetHeight() / 2) * size_t(capture.GetWidth()) + size_t(x)) * 4];
}

class CameraCaptureTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The globals keep their values between tests, so each test starts by resetting them.
		sStops = 0;
		sReadsBeforeVanishing = -1;
	}
};

TEST_F(CameraCaptureTest, TheFrontCameraIsMirroredAndRestartsOnlyOnAChange)
{
	LinuxCameraCapture capture(LinuxCameraCapture::kBack, &Counting);
	capture.Setup();
	ASSERT_TRUE(capture.IsRunning());
	ASSERT_TRUE(capture.Poll());
	EXPECT_EQ(640, capture.GetWidth());
	EXPECT_EQ(480, capture.GetHeight());
	EXPECT_LT(RedAt(capture, 0), 10);
	EXPECT_GT(RedAt(capture, 639), 245);

	capture.ChangePosition(LinuxCameraCapture::kBack);
	// The one start counted here is Setup's. Asking for the position already in use neither stops
	// nor restarts the source.
	EXPECT_EQ(1, capture.GetRestarts());
	EXPECT_EQ(0, sStops);
	capture.ChangePosition(LinuxCameraCapture::kFront);
	EXPECT_EQ(2, capture.GetRestarts());
	EXPECT_EQ(1, sStops);
	// A new poll is needed after the restart, since GetFrame gives what the last successful poll
	// delivered.
	ASSERT_TRUE(capture.Poll());
	EXPECT_GT(RedAt(capture, 0), 245);
	EXPECT_LT(RedAt(capture, 639), 10);
}

TEST_F(CameraCaptureTest, TearDownStopsTheCapture)
{
	LinuxCameraCapture capture(LinuxCameraCapture::kBack, &Counting);
	capture.Setup();
	capture.Poll();
	capture.TearDown();
	EXPECT_EQ(1, sStops);
	EXPECT_FALSE(capture.IsRunning());
	EXPECT_FALSE(capture.HasFrame());
	EXPECT_FALSE(capture.Poll());
}

TEST_F(CameraCaptureTest, AVanishedCameraStopsWithAWarningAndKeepsItsLastFrame)
{
	LogCapture log;
	LinuxCameraCapture capture(LinuxCameraCapture::kBack, &Counting);
	// Set before the first poll: one good frame, then the loss.
	sReadsBeforeVanishing = 1;
	capture.Setup();
	EXPECT_TRUE(capture.Poll());
	EXPECT_FALSE(capture.Poll());
	EXPECT_FALSE(capture.IsRunning());
	// Unlike TearDown, which drops the frame, losing the camera keeps the last picture for
	// display.
	EXPECT_TRUE(capture.HasFrame());
	EXPECT_TRUE(log.Contains("WARNING: the camera has gone; capture stopped"));
	EXPECT_EQ(1, sStops);
}

TEST_F(CameraCaptureTest, TheTextureTakesTheNewestFrameWhenBound)
{
	VYR_REQUIRE_GL_CONTEXT();
	Vyr::VideoTexture texture(nullptr);
	texture.SetSource(Vyr::kFrontCamera);
	Vyr::LinuxGLVideoTexture gpu(&Counting);
	gpu.Create(&texture);
	gpu.Bind(0);
	ASSERT_NE(nullptr, gpu.GetCapture());
	EXPECT_EQ(LinuxCameraCapture::kFront, gpu.GetCapture()->GetPosition());
	GLuint framebuffer = 0;
	glGenFramebuffers(1, &framebuffer);
	glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
	// OpenGL ES 2 cannot read a texture back directly, so it is attached to a framebuffer and read
	// from there.
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.GetName(), 0);
	ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
	uint8_t left[4] = {};
	uint8_t right[4] = {};
	glReadPixels(0, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
	glReadPixels(639, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glDeleteFramebuffers(1, &framebuffer);
	// Mirrored: full red on the left.
	EXPECT_GT(left[0], 245);
	EXPECT_LT(right[0], 10);
	texture.SetSource(Vyr::kCamera);
	gpu.Update(&texture);
	EXPECT_EQ(LinuxCameraCapture::kBack, gpu.GetCapture()->GetPosition());
	gpu.Destroy();
	// The capture object can still be queried after Destroy, but it no longer runs.
	EXPECT_FALSE(gpu.GetCapture()->IsRunning());
}

} // namespace
