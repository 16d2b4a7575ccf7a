// One frame of 10,000 textured quads of one program through Renderer::Insert,
// recorded into the recording back end.

#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Recording/Vyr_RecordingRenderer.h"
#include "Renderer/Vyr_RenderData.h"
#include "Renderer/Vyr_TextureBitmap.h"

#include "InterleavedBenchmarks.h"

#include <chrono>
#include <memory>
#include <vector>

namespace
{

// Measures what it costs to send 10,000 quads that share one program and one texture through the
// renderer, each with its own geometry and RenderData. The scene is built once before timing;
// every iteration then records a whole frame, swaps and renders it. The command and draw counts of
// the last frame are reported beside the time per quad.
constexpr int kQuads = 10000;

void BM_InsertQuads(benchmark::State& state)
{
	Vyr::RecordingRenderer renderer(nullptr);
	renderer.SetStatisticsEnabled(true);
	Vyr::Program program(nullptr);
	Vyr::TextureBitmap texture(nullptr, 64, 64, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterLinear);

	// The quads own the geometries while draws holds plain pointers to them. Those stay valid as
	// this vector grows, because only the unique_ptrs move.
	std::vector<std::unique_ptr<Vyr::Geometry>> quads;
	std::vector<Vyr::RenderData> draws(kQuads);
	for (int i = 0; i < kQuads; i++)
	{
		auto quad = std::make_unique<Vyr::Geometry>(nullptr, Vyr::Geometry::kTriangleStrip, 4, 0, false);
		// A grid of 100 columns, 10 units apart: quad 1234 lands at x = 340, y = 120.
		const float x = (float)(i % 100) * 10.f, y = (float)(i / 100) * 10.f;
		const unsigned char white[4] = {255, 255, 255, 255};
		Vyr::Geometry::Vertex* v = quad->GetVertexData();
		for (int k = 0; k < 4; k++)
		{
			v[k].Zero();
			// The low bit of k picks the right side and the high bit the far row, giving (0,0),
			// (8,0), (0,8), (8,8), the order a triangle strip needs.
			v[k].Set(x + (k & 1) * 8.f, y + (k >> 1) * 8.f, (float)(k & 1), (float)(k >> 1), white, nullptr);
		}
		quad->SetVerticesUsed(4);
		draws[i].fGeometry = quad.get();
		draws[i].fProgram = &program;
		draws[i].fFillTexture0 = &texture;
		quads.push_back(std::move(quad));
	}

	unsigned commands = 0;
	unsigned drawCalls = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state)
	{
		renderer.BeginFrame(1.f, 1.f / 60.f, nullptr, 1.f, 1.f);
		for (const Vyr::RenderData& data : draws)
		{
			renderer.Insert(&data);
		}
		renderer.EndFrame();
		// Read before Swap, while Back() is still the side this frame was recorded into.
		commands = renderer.Back().GetNumCommands();
		drawCalls = renderer.GetFrameStatistics().fDrawCallCount;
		renderer.Swap();
		renderer.Render();
	}

	state.counters["commands_per_frame"] = commands;
	state.counters["draws_per_frame"] = drawCalls;
	// A plain number of nanoseconds (wall time): a rate counter would be printed in seconds.
	const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
	state.counters["ns_per_quad"] = elapsed / (double(state.iterations()) * kQuads);
}

BENCHMARK(BM_InsertQuads)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
	return VyrBench::RunInterleaved(argc, argv);
}
