// 10,000 rectangles a frame on the headless context, drawn through the whole display list
// (update, prepare, colour effect, renderer, GL back end): all of one colour, then in 100
// colours, one blend mode throughout. Colour travels in the vertices, so the renderer
// batches them into very few draw calls. The yardstick in the same run is the renderer
// alone inserting the same 10,000 prepared quads.

#include "Display/Scene/Vyr_Display.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Objects/Vyr_RectObject.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "linux/Vyr_LinuxPlatform.h"
#include "Renderer/GL/Vyr_GLRenderer.h"
#include "Renderer/Vyr_Renderer.h"
#include "Runtime/Vyr_Runtime.h"
#include "Runtime/Vyr_RuntimeDelegate.h"

#include "GameRuntime.h"
#include "MedianTime.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kObjects = 10000;
constexpr int kFrames = 50;
constexpr float kSide = 8.f;

// Average milliseconds of a frame, waiting for the GPU by reading one pixel back.
template <class Frame>
double TimeFrames(Vyr::EGLHost& host, Frame frame)
{
	frame();
	host.ReadPixels(0, 0, 1, 1);
	const auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < kFrames; i++)
	{
		frame();
		host.ReadPixels(0, 0, 1, 1);
	}
	const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
	return elapsed.count() / kFrames;
}

} // namespace

int main()
{
	std::string error;
	// Never terminated: Mesa leaks a block when its display is.
	static Vyr::EGLHost* host = Vyr::EGLHost::Create(kWidth, kHeight, error).release();
	if (!host)
	{
		fprintf(stderr, "no OpenGL ES context: %s\n", error.c_str());
		return 1;
	}
	char folderTemplate[] = "/tmp/vyr-shape-bench-XXXXXX";
	const std::string folder = mkdtemp(folderTemplate);
	std::ofstream(folder + "/main.lua") << "";
	std::ofstream(folder + "/config.lua") << "application = { content = { width = 1024, height = 768 } }";

	int status = 0;
	{
		VyrBench::HeadlessGame game(*host, folder);
		Vyr::Runtime& runtime = game.runtime;
		if (!game.Load())
		{
			fprintf(stderr, "the empty game did not load\n");
			status = 1;
		}
		else
		{
			runtime.BeginRunLoop();
			runtime();
			Vyr::Display& display = runtime.GetDisplay();
			Vyr::Renderer& renderer = *display.GetRenderer();
			renderer.SetStatisticsEnabled(true);
			auto texture = display.GetTextureFactory().GetDefault();
			std::vector<Vyr::RectObject*> rects;
			const int columns = (int)(kWidth / kSide);
			for (int i = 0; i < kObjects; i++)
			{
				Vyr::RectObject* rect = Vyr::RectObject::NewRect(runtime.GetAllocator(), kSide - 1, kSide - 1);
				rect->SetFill(Vyr::Paint::NewColor(texture, 0xFFFFFFFF));
				display.GetStage().Insert(-1, rect, false);
				rect->Translate(kSide * (float)(i % columns) + kSide / 2, kSide * (float)((i / columns) % (int)(kHeight / kSide)) + kSide / 2);
				rects.push_back(rect);
			}
			// Every frame redraws the whole stage; objects whose state is unchanged prepare nothing.
			auto displayFrame = [&]
			{
				display.Invalidate();
				display.Render();
			};
			auto colour = [&](bool hundred)
			{
				for (int i = 0; i < kObjects; i++)
				{
					const uint32_t shade = (uint32_t)(i % 100) * 2;
					rects[(size_t)i]->SetFillColor(hundred ? 0xFF000000 | shade | (255 - shade) << 8 | (shade / 2) << 16 : 0xFFFFFFFF);
				}
			};
			float view[16];
			float projection[16];
			display.GetViewProjectionMatrices(view, projection);
			auto rendererFrame = [&]
			{
				renderer.BeginFrame(1.f, 0.016f, nullptr, 1.f, 1.f);
				renderer.SetViewport(0, 0, kWidth, kHeight);
				renderer.SetFrustum(view, projection);
				renderer.Clear(0.f, 0.f, 0.f, 1.f);
				for (const Vyr::RectObject* rect : rects)
				{
					renderer.Insert(&rect->GetFillData());
				}
				renderer.EndFrame();
				renderer.Swap();
				renderer.Render();
			};
			// The three take turns, the order turned each round, so the machine's load falls on all.
			std::vector<double> one, hundred, yard, oneRatios, hundredRatios;
			unsigned oneColourDraws = 0, hundredColourDraws = 0, yardstickDraws = 0;
			for (int round = 0; round < 5; round++)
			{
				double o = 0, h = 0, y = 0;
				auto measureOne = [&]
				{
					colour(false);
					o = TimeFrames(*host, displayFrame);
					oneColourDraws = renderer.GetFrameStatistics().fDrawCallCount;
				};
				auto measureHundred = [&]
				{
					colour(true);
					h = TimeFrames(*host, displayFrame);
					hundredColourDraws = renderer.GetFrameStatistics().fDrawCallCount;
				};
				auto measureYardstick = [&]
				{
					y = TimeFrames(*host, rendererFrame);
					yardstickDraws = renderer.GetFrameStatistics().fDrawCallCount;
				};
				if (round % 2 == 0)
				{
					measureOne();
					measureYardstick();
					measureHundred();
				}
				else
				{
					measureHundred();
					measureYardstick();
					measureOne();
				}
				one.push_back(o);
				hundred.push_back(h);
				yard.push_back(y);
				oneRatios.push_back(o / y);
				hundredRatios.push_back(h / y);
			}
			const double oneColour = VyrBench::Median(one);
			const double hundredColours = VyrBench::Median(hundred);
			const double yardstick = VyrBench::Median(yard);
			VyrBench::PrintMachine();
			printf("10,000 rectangles a frame, %d frames each, 1024 x 768\n", kFrames);
			printf("  one colour:        %u draw calls, %.2f ms a frame, %.3f us an object\n", oneColourDraws, oneColour, oneColour * 1000 / kObjects);
			printf("  100 colours:       %u draw calls, %.2f ms a frame, %.3f us an object\n", hundredColourDraws, hundredColours, hundredColours * 1000 / kObjects);
			printf("  renderer yardstick: %u draw calls, %.2f ms a frame, %.3f us a quad\n", yardstickDraws, yardstick, yardstick * 1000 / kObjects);
			printf("  ratio (display list / renderer, medians of 5 alternated rounds): one colour %.2f, 100 colours %.2f\n",
				VyrBench::Median(oneRatios), VyrBench::Median(hundredRatios));
		}
	}
	std::filesystem::remove_all(folder);
	return status;
}
