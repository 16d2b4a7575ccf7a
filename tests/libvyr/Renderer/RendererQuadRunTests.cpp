// Runs of quads booked at once into the pending draw: they record what one Insert each would,
// and are refused wherever an Insert would not join the pending draw.

#include "RendererFixture.h"

#include "Core/Vyr_Rect.h"
#include "orvane/OrvaneRendererRecords.h"

#include <cstring>
#include <string>
#include <vector>

using Vyr::Geometry;
using Vyr::RenderTypes;
using Strings = std::vector<std::string>;

namespace
{

// Compares two ways of adding quads to the pending draw: one Insert per quad, and runs booked with
// ReserveQuads and filled with WriteQuads. The first test sends the same quads through two
// renderers and compares commands, vertices, indices and statistics as text. The others check when
// a booking is refused and how many quads it grants. A run needs a draw already pending, so an
// Insert comes before the bookings that are meant to succeed.
void WriteRed(void* destination, const void*, const Vyr::GeometryWriter::Layout&, unsigned, unsigned count)
{
	for (unsigned i = 0; i < count; i++)
	{
		static_cast<unsigned char*>(destination)[i * sizeof(Geometry::Vertex)] = 200;
	}
}

// Does nothing, because the test needs a registered block whose contents can change, not a record
// of its calls.
void OnBlock(void*, void*, const void*, const void*, unsigned, int, void*)
{
}

// The fixture members are made public because the case functions are lambdas without captures,
// which reach them through a reference to this class; protected access would not allow that from a
// test's derived class.
class RendererQuadRunTest : public RendererFixture
{
public:
	// For the cases' functions.
	using RendererFixture::MakeGeometry;
	using RendererFixture::mask;
	using RendererFixture::maskMatrix;
	using RendererFixture::program2;
	using RendererFixture::renderer;
	using RendererFixture::texture2;

	// A picture's quad at x: a four-vertex strip whose vertices fit compact records.
	Geometry* Quad(float x, unsigned vertices = 4)
	{
		Geometry* geometry = MakeGeometry(Geometry::kTriangleStrip, vertices);
		for (unsigned i = 0; i < vertices; i++)
		{
			Geometry::Vertex& vertex = geometry->GetVertexData()[i];
			vertex.x += x;
			vertex.u = 0.25f * (float)i;
			vertex.v = 0.5f;
			vertex.q = 1.f;
			// Gives each corner its own red value, so misplaced vertices show up in the
			// comparison. Callers keep x below 200, so the largest value is 199 + 3 = 202 and fits
			// a byte.
			vertex.rs = (unsigned char)(x + (float)i);
			vertex.as = 255;
		}
		return geometry;
	}

protected:
	// The commands of a frame and what its batches hold, as text to compare.
	Strings Contents(const Vyr::RecordingRenderer& from) const
	{
		Strings lines = Recorded(from.Back().GetCommands(), kFrameSetUp);
		const auto& commands = from.Back().GetCommands();
		// The command text does not show what a batch holds, so each bound geometry is followed to
		// its vertices and indices, and these are added after the commands.
		for (int i = kFrameSetUp; i < commands.Length(); i++)
		{
			if (Vyr::RecordedCommand::kBindGeometry != commands[i].op)
			{
				continue;
			}
			const Geometry* batch = static_cast<const Geometry*>(commands[i].object);
			std::string text = std::string(batch->IsCompact() ? "compact" : "full") + " vertices";
			for (unsigned k = 0; k < batch->GetVerticesUsed(); k++)
			{
				if (batch->IsCompact())
				{
					const Geometry::CompactVertex& v = batch->GetCompactVertexData()[k];
					text += " " + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.u) + "," + std::to_string(v.q) + "," + std::to_string(v.rs);
				}
				else
				{
					// Full records also list z and uw, so a booked quad that left stale values
					// there would differ from an inserted one.
					const Geometry::Vertex& v = batch->GetVertexData()[k];
					text += " " + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z) + "," + std::to_string(v.u) + "," + std::to_string(v.q) + "," + std::to_string(v.rs) + "," + std::to_string(v.uw);
				}
			}
			text += " indices";
			for (unsigned k = 0; k < batch->GetIndicesUsed(); k++)
			{
				// Exactly one index width is in use per batch, and reading the other array would
				// compare the wrong data.
				text += " " + std::to_string(batch->HasWideIndices() ? batch->GetWideIndexData()[k] : batch->GetIndexData()[k]);
			}
			lines.push_back(text);
		}
		return lines;
	}

	// Books quads [next, end) in runs, inserting one the usual way wherever a run is refused.
	static void DrawInRuns(Vyr::Renderer& into, const std::vector<Vyr::RenderData>& quads, size_t next)
	{
		while (next < quads.size())
		{
			Vyr::Renderer::QuadSlots slots;
			// The answer may be anything from zero to the number asked for. Only the record at
			// next is passed in, so the quads behind it must match its texture, program and blend,
			// as those built by the test do.
			const unsigned booked = into.ReserveQuads(quads[next], unsigned(quads.size() - next), slots);
			if (0 == booked)
			{
				// Inserting the refused quad starts or extends a draw that the next booking can
				// join, and it moves next on, so the loop always ends.
				into.Insert(&quads[next++]);
				continue;
			}
			// The source vertices are compact even when the batch holds full records; the
			// full-record cases check that WriteQuads expands them as Insert would.
			std::vector<Geometry::CompactVertex> vertices(4 * booked);
			for (unsigned i = 0; i < booked; i++)
			{
				Vyr::Renderer::CompactQuad(*quads[next + i].fGeometry, vertices.data() + 4 * i);
			}
			// Written in two parts, as threads would write their own blocks.
			const unsigned half = booked / 2;
			// The later part is written first to show that order does not matter. With 5 booked,
			// half is 2: quads 2 to 4 are written, then 0 and 1. With 1 booked, the second call
			// writes nothing.
			Vyr::Renderer::WriteQuads(slots, half, booked - half, vertices.data() + 4 * half);
			Vyr::Renderer::WriteQuads(slots, 0, half, vertices.data());
			next += booked;
		}
	}
};

TEST_F(RendererQuadRunTest, BookedRunsRecordWhatInsertsWould)
{
	struct Case
	{
		const char* name;
		bool compact;
		bool wide;
		unsigned quads;
		uint32_t limit;
		bool fiveVertexStripFirst;
	};
	// 20,000 quads pass the 16,384 one draw's 16-bit indices reach; a limit stops mid-run; a
	// strip of five first leaves the run's records at an odd offset.
	const Case cases[] = {
		{"compact records", true, false, 300, 0xFFFFFFFF, false},
		{"full records", false, false, 300, 0xFFFFFFFF, false},
		{"past 16-bit indices", true, false, 20000, 0xFFFFFFFF, false},
		{"past 16-bit indices, full records", false, false, 20000, 0xFFFFFFFF, true},
		{"32-bit indices", true, true, 20000, 0xFFFFFFFF, false},
		{"the render-data limit", true, false, 300, 120, false},
		{"after a strip of five", true, false, 300, 0xFFFFFFFF, true},
	};
	for (const Case& entry : cases)
	{
		Vyr::RecordingRenderer serial(nullptr);
		Vyr::RecordingRenderer runs(nullptr);
		// The case's resources go before the renderers that made their GPU sides.
		Vyr::Program shader(nullptr);
		Vyr::TextureBitmap picture(nullptr, 8, 4, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterLinear);
		// Remembers how many geometries existed before the case, so that its own, up to 20,001
		// quads and strips, can be dropped at the end instead of piling up.
		const size_t kept = geometries.size();
		std::vector<Vyr::RenderData> quads;
		Vyr::RenderData five = Data(Quad(0, 5), &picture, &shader);
		for (unsigned i = 0; i < entry.quads; i++)
		{
			quads.push_back(Data(Quad((float)(i % 200)), &picture, &shader));
		}
		// Both renderers get the same settings and the same opening inserts, so any difference
		// comes from how the remaining quads are added.
		for (Vyr::RecordingRenderer* side : {&serial, &runs})
		{
			side->Back().SetDrawsCompactVertices(entry.compact);
			side->Back().SetDrawsWideIndices(entry.wide);
			side->Initialize();
			side->SetMaximumRenderDataCount(entry.limit);
			side->SetStatisticsEnabled(true);
			side->BeginFrame(1.f, 0.016f, nullptr, 1.f, 1.f);
			if (entry.fiveVertexStripFirst)
			{
				side->Insert(&five);
			}
			// The first quad goes in the usual way on both sides, since a run is refused while
			// nothing is pending. That is why both loops below start at 1.
			side->Insert(&quads[0]);
		}
		for (size_t i = 1; i < quads.size(); i++)
		{
			serial.Insert(&quads[i]);
		}
		DrawInRuns(runs, quads, 1);
		serial.EndFrame();
		runs.EndFrame();

		// Read before any Swap, while the finished frame is still in the back buffer.
		EXPECT_EQ(Contents(serial), Contents(runs)) << entry.name;
		EXPECT_EQ(serial.GetFrameStatistics().fDrawCallCount, runs.GetFrameStatistics().fDrawCallCount) << entry.name;
		EXPECT_EQ(serial.GetFrameStatistics().fTriangleCount, runs.GetFrameStatistics().fTriangleCount) << entry.name;
		geometries.resize(kept);
	}
}

TEST_F(RendererQuadRunTest, ARunIsBookedOnlyWhereAnInsertWouldJoinThePendingDraw)
{
	const Vyr::GeometryWriter red = {&texture, &WriteRed, 0x40, 0, 24, 1, 0};
	const OrvaneStateBlock block = {2, "aa", nullptr, &OnBlock, nullptr, 1};
	struct Case
	{
		const char* name;
		// Changes the next quad's record or the renderer after the first quad's Insert.
		void (*change)(RendererQuadRunTest& test, Vyr::RenderData& next);
	};
	// Each entry breaks one condition for joining the draw. A null function means that the first
	// quad is not inserted at all, which leaves nothing pending.
	const Case cases[] = {
		{"nothing pending", nullptr},
		{"another texture", [](RendererQuadRunTest& test, Vyr::RenderData& next)
			{ next.fFillTexture0 = &test.texture2; }},
		{"another program", [](RendererQuadRunTest& test, Vyr::RenderData& next)
			{ next.fProgram = &test.program2; }},
		{"another blend", [](RendererQuadRunTest&, Vyr::RenderData& next)
			{ next.fBlendMode = Vyr::BlendMode(RenderTypes::kAdditive, true); }},
		{"a user uniform", [](RendererQuadRunTest& test, Vyr::RenderData& next)
			{ next.fUserUniform1 = &test.maskMatrix; }},
		{"a mask pushed since", [](RendererQuadRunTest& test, Vyr::RenderData&)
			{ test.renderer.PushMask(&test.mask, &test.maskMatrix); }},
		{"a strip of five", [](RendererQuadRunTest& test, Vyr::RenderData& next)
			{ next.fGeometry = test.Quad(0, 5); }},
		{"a triangle list", [](RendererQuadRunTest& test, Vyr::RenderData& next)
			{ next.fGeometry->SetPrimitiveType(Geometry::kTriangles); }},
		{"geometry on the GPU", [](RendererQuadRunTest& test, Vyr::RenderData& next)
			{ next.fGeometry = test.MakeGeometry(Geometry::kTriangleStrip, 4, true); }},
		{"user data in a vertex", [](RendererQuadRunTest&, Vyr::RenderData& next)
			{ next.fGeometry->GetVertexData()[3].uw = 1.f; }},
		{"wireframe", [](RendererQuadRunTest& test, Vyr::RenderData&)
			{ test.renderer.SetWireframeEnabled(true); }},
		{"the render-data limit reached", [](RendererQuadRunTest& test, Vyr::RenderData&)
			{ test.renderer.SetMaximumRenderDataCount(0); }},
		{"a capture pending", [](RendererQuadRunTest& test, Vyr::RenderData&)
			{ test.renderer.InsertCaptureRect(nullptr, &test.texture2, Vyr::Rect(0, 0, 4, 4), Vyr::Rect(0, 0, 4, 4)); }},
		{"a state block written", [](RendererQuadRunTest& test, Vyr::RenderData&)
			{
				unsigned char* bytes = nullptr;
				unsigned size = 0;
				ASSERT_TRUE(test.renderer.GetStateBlockInfo(0, bytes, size, true));
				memcpy(bytes, "xy", 2);
			}},
	};
	ASSERT_EQ(1, renderer.AddStateBlock(block));
	renderer.Back().SetDrawsCompactVertices(true);
	renderer.Initialize();
	for (const Case& entry : cases)
	{
		// Undoes the limit of 0 set by one of the cases; otherwise it would carry over, and later
		// cases would be refused for the wrong reason.
		renderer.SetMaximumRenderDataCount(0xFFFFFFFF);
		BeginFrame();
		Vyr::RenderData first = Data(Quad(0), &texture);
		Vyr::RenderData next = Data(Quad(1), &texture);
		if (entry.change)
		{
			renderer.Insert(&first);
			entry.change(*this, next);
		}
		Vyr::Renderer::QuadSlots slots;
		// Ten quads are asked for, so zero shows that the whole run is refused rather than cut
		// short.
		EXPECT_EQ(0u, renderer.ReserveQuads(next, 10, slots)) << entry.name;
		// Wireframe is renderer state that one case turns on, so it is reset before the next case.
		renderer.SetWireframeEnabled(false);
		renderer.EndFrame();
		renderer.Swap();
		renderer.Render();
	}

	// A writer an effect adds for its draw: the quads would go through it.
	BeginFrame();
	Vyr::RenderData first = Data(Quad(0), &texture);
	Vyr::RenderData next = Data(Quad(1), &texture);
	{
		// The booking has to be tried inside this scope, because the added writer is gone once it
		// ends.
		Vyr::Renderer::GeometryWriterRAII writers(renderer);
		ASSERT_TRUE(renderer.AddGeometryWriter(red, false));
		renderer.Insert(&first);
		Vyr::Renderer::QuadSlots slots;
		EXPECT_EQ(0u, renderer.ReserveQuads(next, 10, slots)) << "an added writer";
	}
	renderer.EndFrame();
}

TEST_F(RendererQuadRunTest, ARunEndsWhereTheLimitOrTheIndicesDo)
{
	renderer.Back().SetDrawsCompactVertices(true);
	renderer.Initialize();
	// The limit is the highest insert number still drawn, not a count: 5 admits six inserts,
	// numbered 0 to 5.
	renderer.SetMaximumRenderDataCount(5);
	BeginFrame();
	Vyr::RenderData first = Data(Quad(0), &texture);
	Vyr::RenderData next = Data(Quad(1), &texture);
	renderer.Insert(&first);
	Vyr::Renderer::QuadSlots slots;
	EXPECT_EQ(5u, renderer.ReserveQuads(next, 10, slots)) << "inserts 1 to 5 are drawn, 0 was the first";
	// The first booking used up the limit, so nothing is left even though the draw is still
	// pending.
	EXPECT_EQ(0u, renderer.ReserveQuads(next, 10, slots));
	renderer.EndFrame();
	renderer.Swap();
	renderer.Render();

	// Lifts the limit so that only the reach of 16-bit indices can end the run.
	renderer.SetMaximumRenderDataCount(0xFFFFFFFF);
	BeginFrame();
	renderer.Insert(&first);
	// 65,536 records hold 16,384 quads of four, and the first Insert has taken one of them.
	EXPECT_EQ(16383u, renderer.ReserveQuads(next, 20000, slots)) << "the rest of 65,536 records";
	EXPECT_EQ(0u, renderer.ReserveQuads(next, 20000, slots));
	renderer.EndFrame();
}

} // namespace
