// The GL worker on the test's headless context: a job's GL work runs on the worker's
// thread, the context comes back to the caller at Join (also after the job has long
// ended), GL used from inside a job does not wait for itself, and a worker going away
// finishes its job first. Also the headless surface's frames in flight.

#include "GLContext.h"

#include "linux/EGL/Vyr_PbufferSurface.h"
#include "Renderer/GL/Vyr_GLWorker.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <thread>

namespace GLTest
{
namespace
{

using Vyr::GLWorker;

std::array<int, 4> CenterPixel()
{
	unsigned char pixel[4] = {};
	glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
	return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

void ClearTo(float r, float g, float b)
{
	glClearColor(r, g, b, 1.0f);
	glClear(GL_COLOR_BUFFER_BIT);
}

std::unique_ptr<GLWorker> MakeWorker()
{
	Vyr::EGLHost* host = Host();
	return std::make_unique<GLWorker>([host]
		{ host->MakeCurrent(); },
		[host]
		{ host->ReleaseCurrent(); });
}

TEST(GLWorkerTest, AJobDrawsOnTheWorkersThreadAndTheContextComesBackAtJoin)
{
	VYR_REQUIRE_GL_CONTEXT();
	std::unique_ptr<GLWorker> worker = MakeWorker();
	std::thread::id jobThread;
	worker->Run(
		[&]
		{
			jobThread = std::this_thread::get_id();
			ClearTo(1, 0, 0);
			// GL code reached from a job does not wait for the job.
			GLWorker::JoinActive();
		});
	EXPECT_TRUE(worker->IsAway());
	// Long after the job ended, Join still gives the context back.
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	worker->Join();
	EXPECT_FALSE(worker->IsAway());
	EXPECT_NE(jobThread, std::this_thread::get_id());
	EXPECT_EQ(CenterPixel(), (std::array<int, 4>{255, 0, 0, 255}));

	// GL used outside a job joins the worker that holds the context.
	worker->Run([]
		{ ClearTo(0, 0, 1); });
	GLWorker::JoinActive();
	EXPECT_EQ(CenterPixel(), (std::array<int, 4>{0, 0, 255, 255}));
	worker->Join();
}

TEST(GLWorkerTest, AWorkerGoingAwayFinishesItsJobAndLeavesTheContextHere)
{
	VYR_REQUIRE_GL_CONTEXT();
	std::unique_ptr<GLWorker> worker = MakeWorker();
	worker->Run(
		[]
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			ClearTo(0, 1, 0);
		});
	worker.reset();
	EXPECT_EQ(CenterPixel(), (std::array<int, 4>{0, 255, 0, 255}));
	// With no worker left, joining the active one does nothing.
	GLWorker::JoinActive();
	ClearTo(1, 1, 1);
	EXPECT_EQ(CenterPixel(), (std::array<int, 4>{255, 255, 255, 255}));
}

// The headless surface replays frames on its worker but lets at most two be drawn at a
// time, so a game that outruns the rasteriser waits for it; frames still land in order.
TEST(GLWorkerTest, TheHeadlessSurfaceKeepsAtMostTwoFramesInFlight)
{
	VYR_REQUIRE_GL_CONTEXT();
	if (Host()->GetMajorVersion() < 3)
	{
		GTEST_SKIP() << "no fences in OpenGL ES 2";
	}
	{
		Vyr::PbufferSurface surface(*Host(), 1);
		surface.SetReplaysOffThread(true);
		size_t most = 0;
		for (int frame = 1; frame <= 8; ++frame)
		{
			surface.WillRender();
			most = std::max(most, surface.FramesInFlight());
			float shade = float(frame) / 8.0f;
			surface.Submit([shade]
				{ ClearTo(shade, 0, 1.0f - shade); });
		}
		surface.WillRender();
		EXPECT_EQ(surface.FramesInFlight(), 2u);
		EXPECT_LE(most, 2u);
		EXPECT_EQ(CenterPixel(), (std::array<int, 4>{255, 0, 0, 255}));
	}
	Host()->MakeCurrent();
}

} // namespace
} // namespace GLTest
