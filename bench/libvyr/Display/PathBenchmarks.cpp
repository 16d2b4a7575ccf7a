// Tesselation of a 64-point polygon and a 10,000-segment line, each against a yardstick
// run in turns with it, and the count of triangulations over redrawn frames.

#include "Display/Paint/Vyr_Paint.h"
#include "Display/Objects/Vyr_RectObject.h"
#include "Display/Geometry/Vyr_RectPath.h"
#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Geometry/Vyr_TesselatorLine.h"
#include "Display/Geometry/Vyr_TesselatorPolygon.h"
#include "Renderer/Vyr_RenderData.h"

#include "MedianTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace Vyr;

namespace
{

// A piece of work and its yardstick, `calls` calls a run, in alternated rounds: nanoseconds per call.
VyrBench::Alternated Pair(int calls, const std::function<void()>& work, const std::function<void()>& yardstick)
{
	VyrBench::Alternated times = VyrBench::Alternate([&]
		{
		for (int i = 0; i < calls; i++)
		{
			work();
		} },
		[&]
		{
		for (int i = 0; i < calls; i++)
		{
			yardstick();
		} },
		9);
	times.work *= 1e6 / calls;
	times.yardstick *= 1e6 / calls;
	return times;
}

// A star: concave, so every ear test has work to do.
void StarPoints(VertexArray& out, int count)
{
	for (int i = 0; i < count; i++)
	{
		const float angle = 6.2831853f * (float)i / (float)count;
		const float radius = i % 2 ? 60.f : 100.f;
		out.Append({radius * std::cos(angle), radius * std::sin(angle)});
	}
}

volatile float gSink;

} // namespace

int main()
{
	VyrBench::PrintMachine();
	// Polygon: ear clipping against a fan, the least any triangulation of n points writes.
	TesselatorPolygon polygon(nullptr);
	StarPoints(polygon.GetPoints(), 64);
	VertexArray out(nullptr);
	out.Reserve(3 * 62);
	const VyrBench::Alternated polygonTimes = Pair(
		2000, [&]
		{
		polygon.Invalidate();
		out.Clear();
		polygon.GenerateFill(out);
		gSink = out[0].x; },
		[&]
		{
		out.Clear();
		const Vertex2* p = polygon.GetPoints().ReadAccess();
		for (int i = 1; i + 1 < 64; i++)
		{
			out.Append(p[0]);
			out.Append(p[i]);
			out.Append(p[i + 1]);
		}
		gSink = out[0].x; });
	printf("polygon, 64 points: ear clipping %.0f ns, fan yardstick %.0f ns, ratio %.1f\n", polygonTimes.work,
		polygonTimes.yardstick, polygonTimes.ratio);

	// Line: joins against two offset points per point, the least a strip of the line writes.
	VertexArray line(nullptr);
	for (int i = 0; i <= 10000; i++)
	{
		line.Append({(float)i * 3.f, (i % 3) * 4.f - (i % 5) * 2.f});
	}
	VertexArray strip(nullptr);
	strip.Reserve(4 * 10002);
	const VyrBench::Alternated lineTimes = Pair(
		50, [&]
		{
		strip.Clear();
		TesselatorLine tesselator(line, TesselatorLine::kOpen);
		tesselator.SetWidth(4);
		tesselator.GenerateStroke(strip);
		gSink = strip[0].x; },
		[&]
		{
		strip.Clear();
		for (const Vertex2& p : line)
		{
			strip.Append({p.x, p.y - 2.f});
			strip.Append({p.x, p.y + 2.f});
		}
		gSink = strip[0].x; });
	printf("line, 10,000 segments: joins %.0f us, offset yardstick %.0f us, ratio %.1f\n", lineTimes.work / 1000,
		lineTimes.yardstick / 1000, lineTimes.ratio);

	// Redrawing: 1,000 frames of an unchanged polygon, the fill vertices regenerated each
	// frame (as after a resize), triangulate once.
	RectObject object(nullptr, RectPath::NewRectPath(nullptr, 1, 1));
	auto* tesselator = new TesselatorPolygon(nullptr);
	StarPoints(tesselator->GetPoints(), 64);
	ShapePath path(nullptr, tesselator);
	path.SetObserver(&object);
	path.SetFill(Paint::NewColor(SharedPtr<TextureResource>(), 0xFFFFFFFF));
	RenderData data;
	for (int frame = 0; frame < 1000; frame++)
	{
		path.Invalidate(ClosedPath::kFill);
		path.Update(data, Matrix());
	}
	printf("polygon redrawn 1,000 frames: %u triangulation(s)\n", tesselator->GetTriangulationCount());
	return 0;
}
