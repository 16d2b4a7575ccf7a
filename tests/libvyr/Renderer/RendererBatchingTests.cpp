// What one frame of draws records: state only where it changes, batched triangles merged
// into indexed draws, lines not.

#include "RendererFixture.h"

#include "Core/Vyr_Log.h"

#include <algorithm>
#include <string>
#include <vector>

using Vyr::Geometry;
using Vyr::RenderTypes;
using Strings = std::vector<std::string>;

namespace
{

class RendererBatchingTest : public RendererFixture
{
protected:
	// 70,000 line vertices, then 16,383 quads and a strip of six of one texture: past what
	// one draw reaches through 16-bit indices.
	void DrawLinesThenQuadsPastSixteenBits()
	{
		// Both tests that call this read the frame statistics afterwards.
		renderer.SetStatisticsEnabled(true);
		BeginFrame();
		Vyr::RenderData lines = Data(MakeGeometry(Geometry::kLines, 70000), &texture);
		Vyr::RenderData quad = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
		Vyr::RenderData six = Data(MakeGeometry(Geometry::kTriangleStrip, 6), &texture);
		renderer.Insert(&lines);
		// These quads take 16,383 * 4 = 65,532 vertices. The strip's last vertex would then need
		// index 65,537, two more than 16 bits can hold, while one quad fewer would let it fit.
		for (int i = 0; i < 16383; i++)
		{
			renderer.Insert(&quad);
		}
		renderer.Insert(&six);
		renderer.EndFrame();
	}
};

TEST_F(RendererBatchingTest, ConsecutiveStripsShareOneIndexedDraw)
{
	renderer.SetStatisticsEnabled(true);
	BeginFrame();
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	Vyr::RenderData b = Data(MakeGeometry(Geometry::kTriangleStrip, 5)); // no fill: keeps the bound texture
	renderer.Insert(&a);
	renderer.Insert(&b);
	renderer.EndFrame();

	// A draw reads as first element, count and mode, where 0 is a strip, 3 triangles and 5 lines.
	// BindVertexFormat ends with the record size in bytes and the vertex from which the following
	// draw counts.
	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "DrawIndexed 0 15 3"})); // (2 + 3) triangles
	EXPECT_EQ(1u, renderer.GetFrameStatistics().fDrawCallCount);
	EXPECT_EQ(5u, renderer.GetFrameStatistics().fTriangleCount);

	// Each vertex is copied once; every other triangle of a strip, from the first on, swaps its
	// first two vertices.
	const Geometry* batch = static_cast<const Geometry*>(renderer.Back().GetCommands()[kFrameSetUp].object);
	// MakeGeometry sets x to the vertex's own number, so the second 0 marks where the second strip
	// was copied in.
	const float positions[] = {0, 1, 2, 3, 0, 1, 2, 3, 4};
	ASSERT_EQ(9u, batch->GetVerticesUsed());
	for (unsigned i = 0; i < 9; i++)
	{
		EXPECT_EQ(positions[i], batch->GetVertexData()[i].x) << "vertex " << i;
	}
	// The second strip starts at vertex 4, so its triangles 4 5 6, 5 6 7 and 6 7 8 are stored as 5
	// 4 6, 5 6 7 and 7 6 8. The swap restarts with each strip and does not depend on the triangles
	// already in the batch.
	const Geometry::Index indices[] = {1, 0, 2, 1, 2, 3, 5, 4, 6, 5, 6, 7, 7, 6, 8};
	ASSERT_EQ(15u, batch->GetIndicesUsed());
	EXPECT_TRUE(std::equal(indices, indices + 15, batch->GetIndexData()));
}

TEST_F(RendererBatchingTest, EveryTriangleModeJoinsTheIndexedBatch)
{
	Geometry* indexed = MakeGeometry(Geometry::kTriangles, 0);
	// MakeGeometry gives no room for indices, so the mesh starts empty and gets its type, its four
	// vertices and its seven indices by hand.
	indexed->SetPrimitiveType(Geometry::kIndexedTriangles);
	indexed->Resize(4, 7, false);
	// MakeGeometry cleared nothing here, as it was asked for no vertices; those made by Resize
	// have to be cleared before use.
	for (unsigned i = 0; i < 4; i++)
	{
		indexed->GetVertexData()[i].Zero();
	}
	indexed->SetVerticesUsed(4);
	const Geometry::Index own[] = {3, 2, 1, 1, 9, 0, 3}; // 9 is out of range and reads as vertex 0; 3 is an incomplete triple
	std::copy(own, own + 7, indexed->GetIndexData());
	indexed->SetIndicesUsed(7);

	renderer.SetStatisticsEnabled(true);
	BeginFrame();
	Vyr::RenderData list = Data(MakeGeometry(Geometry::kTriangles, 7), &texture); // the 7th vertex is left over
	Vyr::RenderData fan = Data(MakeGeometry(Geometry::kTriangleFan, 5), &texture);
	Vyr::RenderData mesh = Data(indexed, &texture);
	Vyr::RenderData line = Data(MakeGeometry(Geometry::kLines, 2), &texture);
	renderer.Insert(&list);
	renderer.Insert(&fan);
	renderer.Insert(&mesh);
	renderer.Insert(&line);
	renderer.Insert(&list);
	renderer.EndFrame();

	// The first draw holds 6 indices of the list, 9 of the fan and 6 of the mesh, 21 in all. The
	// line breaks it and is drawn straight from vertices 16 and 17, after which the list starts a
	// new indexed draw at 21. Lines do not count as triangles: 2 + 3 + 2 + 2 = 9.
	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "DrawIndexed 0 21 3", "Draw 16 2 5", "DrawIndexed 21 6 3"}));
	EXPECT_EQ(9u, renderer.GetFrameStatistics().fTriangleCount);
	const Geometry* batch = static_cast<const Geometry*>(renderer.Back().GetCommands()[kFrameSetUp].object);
	// Left-over vertices are copied too, so the fan begins at 7 and not 6, the mesh at 12 and the
	// second list at 18. The mesh's index 9 becomes 12, the mesh's vertex 0 in the batch, and its
	// lone seventh index is dropped.
	const Geometry::Index indices[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 7, 9, 10, 7, 10, 11, 15, 14, 13, 13, 12, 12, 18, 19, 20, 21, 22, 23};
	ASSERT_EQ(27u, batch->GetIndicesUsed());
	EXPECT_TRUE(std::equal(indices, indices + 27, batch->GetIndexData()));
}

TEST_F(RendererBatchingTest, StateChangesBreakTheBatchAndAreRecordedOnce)
{
	BeginFrame();
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	Vyr::RenderData b = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture2);
	Vyr::RenderData c = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture2, &program2);
	Vyr::RenderData d = c;
	// Only the blend mode differs from c, so SetBlendFunction must be the one state command
	// between their draws. The second insert of d changes nothing and merges, giving 12 indices.
	d.fBlendMode = Vyr::BlendMode(RenderTypes::kAdditive, true);
	renderer.Insert(&a);
	renderer.Insert(&b);
	renderer.Insert(&c);
	renderer.Insert(&d);
	renderer.Insert(&d);
	renderer.EndFrame();

	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "DrawIndexed 0 6 3", "BindTexture texture2 0", "BindUniform 6", "DrawIndexed 6 6 3", "BindProgram program2 0", "DrawIndexed 12 6 3", "SetBlendFunction 1 1 1 1", "DrawIndexed 18 12 3"}));
}

TEST_F(RendererBatchingTest, BlendEquationTransitions)
{
	struct Case
	{
		RenderTypes::_BlendEquation to;
		Strings recorded;
	};
	// The order matters, because each entry starts from the state the one before it left. Blending
	// begins enabled with the add equation; leaving kDisabledEquation has to switch it on again,
	// and the last entry shows that a change between two enabled equations does not.
	const Case cases[] =
		{
			{RenderTypes::kSubtractEquation, {"SetBlendEquation 1"}},
			{RenderTypes::kDisabledEquation, {"SetBlendEnabled 0", "SetBlendEquation 3"}},
			{RenderTypes::kAddEquation, {"SetBlendEnabled 1", "SetBlendEquation 0"}},
			{RenderTypes::kReverseSubtractEquation, {"SetBlendEquation 2"}},
		};

	BeginFrame();
	Vyr::RenderData first = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	// This draw gets the geometry, texture and program bound beforehand, so the cases below see
	// blend commands alone, and it gives the first case a pending draw to flush.
	renderer.Insert(&first);
	for (const Case& test : cases)
	{
		const int before = renderer.Back().GetCommands().Length();
		Vyr::RenderData data = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
		data.fBlendEquation = test.to;
		renderer.Insert(&data);
		// Inserting data with new state first records the draw that was pending, one command,
		// which the + 1 steps over. The new data's own draw is still pending at this point, so it
		// does not show up in the list.
		Strings recorded = Recorded(renderer.Back().GetCommands(), before + 1); // after the pending draw
		EXPECT_EQ(test.recorded, recorded) << RenderTypes::StringForBlendEquation(test.to);
	}
	renderer.EndFrame();
}

TEST_F(RendererBatchingTest, MasksAreBoundAndPoppedWithTheProgramVariant)
{
	BeginFrame();
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	Vyr::RenderData b = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	Vyr::RenderData c = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	renderer.Insert(&a);
	renderer.PushMask(&mask, &maskMatrix);
	renderer.Insert(&b);
	// One pushed mask selects program variant 1. Its texture goes to unit 2 and its matrix to
	// uniform slot 1.
	EXPECT_EQ(1, renderer.GetVersionCode(false));
	renderer.PopMask();
	renderer.Insert(&c);
	renderer.EndFrame();

	// Popping rebinds variant 0 but records no unbinding of the mask texture or its matrix.
	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "DrawIndexed 0 6 3", "BindTexture mask 2", "BindUniform maskMatrix 1", "BindProgram program 1", "DrawIndexed 6 6 3", "BindProgram program 0", "DrawIndexed 12 6 3"}));
}

TEST_F(RendererBatchingTest, RenderDataMaskBindsAboveThePushedMasks)
{
	BeginFrame();
	renderer.PushMask(&mask, &maskMatrix);
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	// A mask on the RenderData counts as one more level for this draw: with one mask pushed at
	// unit 2 it takes unit 3, and the program variant becomes 2.
	a.fMaskTexture = &texture2;
	a.fMaskUniform = &maskMatrix;
	renderer.Insert(&a);
	renderer.EndFrame();

	EXPECT_EQ(Frame(), (Strings{"BindTexture mask 2", "BindUniform maskMatrix 1", "BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 2", "BindTexture texture2 3", "BindVertexFormat 0 44 0", "DrawIndexed 0 6 3"}));
}

// Collects log text for as long as it is in scope. The destructor sets the sink to null instead of
// putting an earlier one back, so two captures must not overlap; without that reset the log would
// keep a pointer to a dead object.
struct LogCapture
{
	LogCapture() { Vyr_LogSetSink(&Sink, this); }
	~LogCapture() { Vyr_LogSetSink(nullptr, nullptr); }
	// The sink is a plain function pointer, so the object comes back through the pointer given at
	// installation. Text is appended, which is why the tests search it and do not compare the
	// whole.
	static void Sink(void* self, Vyr_LogOutputMode, const char* text) { static_cast<LogCapture*>(self)->text += text; }
	std::string text;
};

TEST_F(RendererBatchingTest, AFourthNestedMaskIsIgnoredWithAWarning)
{
	LogCapture log;
	BeginFrame();
	for (int i = 0; i < 4; i++)
	{
		renderer.PushMask(&mask, &maskMatrix);
	}
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	// With the four pushed masks this asks for a fifth level, so both ways of adding a mask are
	// tried beyond the limit.
	a.fMaskTexture = &texture2;
	renderer.Insert(&a);
	renderer.EndFrame();

	for (const Vyr::RecordedCommand& command : renderer.Back().GetCommands())
	{
		// The check looks at the mask matrix alone, since the frame set-up itself binds other
		// uniforms to slots 4, 5 and 7.
		if (Vyr::RecordedCommand::kBindUniform == command.op && &maskMatrix == command.object)
		{
			EXPECT_LE(command.args[0], 3) << "must not take the total-time slot";
		}
		if (Vyr::RecordedCommand::kBindTexture == command.op)
		{
			// Mask units begin at 2, so three levels use 2, 3 and 4.
			EXPECT_LE(command.args[0], 4) << "only three mask samplers exist";
		}
		if (Vyr::RecordedCommand::kBindProgram == command.op)
		{
			EXPECT_EQ(3, command.args[0]) << "must not select the wireframe variant";
		}
	}
	EXPECT_NE(std::string::npos, log.text.find("WARNING: Masks nested deeper than 3 are ignored."));
	EXPECT_EQ(3, renderer.GetVersionCode(false));
	EXPECT_EQ(-1, renderer.GetVersionCode(true));

	// Popping all four leaves the level balanced.
	for (int i = 0; i < 4; i++)
	{
		// The ignored fourth push needs its pop as well. Callers can pair the two calls without
		// knowing whether a push took effect.
		renderer.PopMask();
	}
	Vyr::RenderData b = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	renderer.Insert(&b);
	renderer.EndFrame();
	EXPECT_EQ(0, renderer.GetVersionCode(false));
}

TEST_F(RendererBatchingTest, ABatchThatOverflowsTakesANewGeometryFromThePool)
{
	BeginFrame();
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangles, 1000), &texture);
	Vyr::RenderData b = Data(MakeGeometry(Geometry::kTriangles, 1000), &texture2);
	renderer.Insert(&a);
	renderer.Insert(&b);
	renderer.EndFrame();

	// 1000 vertices make 333 triangles, hence 999 indices with one vertex left over. The second
	// geometry has another texture and cannot merge, so the renderer takes a fresh geometry. That
	// calls for a new vertex format, but the program stays bound.
	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "DrawIndexed 0 999 3", "BindGeometry", "BindTexture texture2 0", "BindUniform 6", "BindVertexFormat 0 44 0", "DrawIndexed 0 999 3"}));
	const auto& commands = renderer.Back().GetCommands();
	// The second BindGeometry is six commands after the first one.
	EXPECT_NE(commands[kFrameSetUp].object, commands[kFrameSetUp + 6].object);
}

TEST_F(RendererBatchingTest, MergingQuadsGrowTheBatchInsteadOfSplittingTheDraw)
{
	BeginFrame();
	std::vector<Vyr::RenderData> quads;
	for (int i = 0; i < 300; i++)
	{
		quads.push_back(Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture));
	}
	// All quads are built before the first Insert, because a later push_back could move the
	// elements whose addresses were already handed over.
	for (const Vyr::RenderData& quad : quads)
	{
		renderer.Insert(&quad);
	}
	renderer.EndFrame();

	const Strings frame = Frame();
	EXPECT_EQ("DrawIndexed 0 1800 3", frame.back()); // 300 x 6
	EXPECT_EQ(1, std::count(frame.begin(), frame.end(), std::string("BindGeometry")));
	const Geometry* batch = static_cast<const Geometry*>(renderer.Back().GetCommands()[kFrameSetUp].object);
	EXPECT_EQ(1200u, batch->GetVerticesUsed());
	EXPECT_EQ(3.f, batch->GetVertexData()[1199].x) << "the grown batch kept every quad";
	// Vertex 802 is the third vertex of quad 200, as 200 * 4 + 2 = 802, so a copy lost while
	// growing would show up in the middle as well as at the end.
	EXPECT_EQ(2.f, batch->GetVertexData()[802].x);
	EXPECT_EQ(1199u, batch->GetIndexData()[1799]) << "the last quad's last vertex";
}

TEST_F(RendererBatchingTest, IndexedDrawsSplitWhereSixteenBitIndicesEnd)
{
	// After 70,000 line vertices, 16,383 quads leave the draw's 16-bit indices too few for a
	// strip of six: it starts a draw whose indices count from a vertex format where it begins.
	DrawLinesThenQuadsPastSixteenBits();

	// The quads use 16,383 * 6 = 98,298 indices, counted from vertex 70,000. The strip begins at
	// 70,000 + 65,532 = 135,532, where the vertex format is bound again so that its indices
	// restart at 0. Everything stays in one geometry, which is bound once.
	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "Draw 0 70000 5", "BindVertexFormat 0 44 70000", "DrawIndexed 0 98298 3", "BindVertexFormat 0 44 135532", "DrawIndexed 98298 12 3"}));
	EXPECT_EQ(3u, renderer.GetFrameStatistics().fDrawCallCount);
	const Geometry* batch = static_cast<const Geometry*>(renderer.Back().GetCommands()[kFrameSetUp].object);
	EXPECT_EQ(65531u, batch->GetIndexData()[98297]);
	const Geometry::Index strip[] = {1, 0, 2, 1, 2, 3, 3, 2, 4, 3, 4, 5};
	EXPECT_TRUE(std::equal(strip, strip + 12, batch->GetIndexData() + 98298)) << "counted from the new vertex format";
	// This is the strip's second vertex, one past its start at 135,532.
	EXPECT_EQ(1.f, batch->GetVertexData()[135533].x) << "the quads' vertices follow the lines'";
}

TEST_F(RendererBatchingTest, WithThirtyTwoBitIndicesTheBatchStaysOneDrawPastSixteenBits)
{
	// The same frame where the back end draws 32-bit indices: the quads and the strip stay one
	// draw, and its indices count from the frame's one vertex format, past the lines.
	renderer.Back().SetDrawsWideIndices(true);
	// The back end's ability has to be set before Initialize runs, and the frame is drawn after
	// both.
	renderer.Initialize();
	DrawLinesThenQuadsPastSixteenBits();

	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "Draw 0 70000 5", "DrawIndexed 0 98310 3"}));
	EXPECT_EQ(2u, renderer.GetFrameStatistics().fDrawCallCount);
	const Geometry* batch = static_cast<const Geometry*>(renderer.Back().GetCommands()[kFrameSetUp].object);
	ASSERT_TRUE(batch->HasWideIndices());
	// The same last quad vertex as with 16-bit indices, 65,531, now has the 70,000 line vertices
	// added to it.
	EXPECT_EQ(135531u, batch->GetWideIndexData()[98297]);
	const uint32_t strip[] = {135533, 135532, 135534, 135533, 135534, 135535, 135535, 135534, 135536, 135535, 135536, 135537};
	EXPECT_TRUE(std::equal(strip, strip + 12, batch->GetWideIndexData() + 98298)) << "past 65,535 in one draw";
}

// Vertices with q 1 and no z or user data, as pictures have: with a back end that draws
// compact records they go into a compact batch, drawn with a vertex format of 24 bytes.
TEST_F(RendererBatchingTest, PlainVerticesGoIntoACompactBatchUntilADrawNeedsMore)
{
	// The values differ by vertex, v as i and rs as 10 + i, so that a field copied from the wrong
	// place into the compact record is noticed.
	auto plain = [&](unsigned vertices)
	{
		Geometry* geometry = MakeGeometry(Geometry::kTriangleStrip, vertices);
		for (unsigned i = 0; i < vertices; i++)
		{
			Geometry::Vertex& vertex = geometry->GetVertexData()[i];
			vertex.u = 0.5f;
			vertex.v = (float)i;
			vertex.q = 1.f;
			vertex.rs = (unsigned char)(10 + i);
			vertex.as = 255;
		}
		return geometry;
	};
	struct Case
	{
		const char* name;
		void (*change)(Geometry::Vertex&);
	};
	// Each keeps its draw out of the compact batch; -0 too, which a shader could tell apart.
	const Case needsMore[] = {
		{"z", [](Geometry::Vertex& vertex)
			{ vertex.z = 2.f; }},
		{"q", [](Geometry::Vertex& vertex)
			{ vertex.q = 0.5f; }},
		{"user data", [](Geometry::Vertex& vertex)
			{ vertex.uw = 1.f; }},
		{"negative zero user data", [](Geometry::Vertex& vertex)
			{ vertex.ux = -0.f; }},
	};
	renderer.Back().SetDrawsCompactVertices(true);
	renderer.Initialize();
	bool first = true;
	for (const Case& entry : needsMore)
	{
		if (!first)
		{
			// The last frame goes to the front and is replayed, so the back starts empty.
			renderer.Swap();
			renderer.Render();
		}
		first = false;
		BeginFrame();
		Geometry* a = plain(4);
		Geometry* b = plain(5);
		Geometry* other = plain(4);
		// One changed vertex out of four is enough to keep the whole draw out of the compact
		// batch.
		entry.change(other->GetVertexData()[2]);
		Geometry* after = plain(4);
		// From here to the end of the loop body, first means this RenderData and hides the flag of
		// the same name, which has already been cleared.
		Vyr::RenderData first = Data(a, &texture), second = Data(b, &texture), third = Data(other, &texture), fourth = Data(after, &texture);
		renderer.Insert(&first);
		renderer.Insert(&second);
		renderer.Insert(&third);
		renderer.Insert(&fourth);
		renderer.EndFrame();

		// The draw that needs more takes a full batch, and the plain draw after it joins that one.
		EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 24 0", "DrawIndexed 0 15 3", "BindGeometry", "BindVertexFormat 0 44 0", "DrawIndexed 0 12 3"}))
			<< entry.name;
		const auto& commands = renderer.Back().GetCommands();
		const Geometry* compact = static_cast<const Geometry*>(commands[kFrameSetUp].object);
		const Geometry* full = static_cast<const Geometry*>(commands[kFrameSetUp + 6].object);
		ASSERT_TRUE(compact->IsCompact()) << entry.name;
		EXPECT_FALSE(full->IsCompact()) << entry.name;
		ASSERT_EQ(9u, compact->GetVerticesUsed()) << entry.name;
		// Vertex 8 is the second strip's fifth, i = 4: x and v are 4, y is 4 % 2 = 0 and rs is 10
		// + 4 = 14.
		const Geometry::CompactVertex& last = compact->GetCompactVertexData()[8];
		EXPECT_EQ(4.f, last.x) << entry.name;
		EXPECT_EQ(0.f, last.y) << entry.name;
		EXPECT_EQ(0.5f, last.u) << entry.name;
		EXPECT_EQ(4.f, last.v) << entry.name;
		EXPECT_EQ(1.f, last.q) << entry.name;
		EXPECT_EQ(14, last.rs) << entry.name;
		EXPECT_EQ(255, last.as) << entry.name;
		const Geometry::Index indices[] = {1, 0, 2, 1, 2, 3, 5, 4, 6, 5, 6, 7, 7, 6, 8};
		EXPECT_TRUE(std::equal(indices, indices + 15, compact->GetIndexData())) << entry.name;
		ASSERT_EQ(8u, full->GetVerticesUsed()) << entry.name;
		EXPECT_EQ(other->GetVertexData()[2].uw, full->GetVertexData()[2].uw) << entry.name;
		// The full batch holds the changed strip at 0 to 3 and the plain one after it at 4 to 7,
		// so vertex 7 has x 3.
		EXPECT_EQ(3.f, full->GetVertexData()[7].x) << entry.name;
	}
}

TEST_F(RendererBatchingTest, BackEndsWithoutCompactRecordsKeepFullVertices)
{
	Geometry* quad = MakeGeometry(Geometry::kTriangleStrip, 4);
	for (unsigned i = 0; i < 4; i++)
	{
		// A q of 1 gives these vertices what the compact form asks for, so it is the back end
		// alone that keeps them at 44 bytes.
		quad->GetVertexData()[i].q = 1.f;
	}
	BeginFrame();
	Vyr::RenderData data = Data(quad, &texture);
	renderer.Insert(&data);
	renderer.EndFrame();
	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "DrawIndexed 0 6 3"}));
	EXPECT_FALSE(static_cast<const Geometry*>(renderer.Back().GetCommands()[kFrameSetUp].object)->IsCompact());
}

TEST_F(RendererBatchingTest, ATriangleGeometryTooLargeForIndicesIsDrawnOnItsOwn)
{
	BeginFrame();
	Vyr::RenderData quad = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	Vyr::RenderData large = Data(MakeGeometry(Geometry::kTriangleStrip, 65537), &texture);
	renderer.Insert(&quad);
	renderer.Insert(&large);
	renderer.Insert(&quad);
	renderer.EndFrame();

	// A strip of 65,537 vertices would need index 65,536, one more than 16 bits hold, so it is
	// drawn as a plain strip without indices. The quad after it shares its geometry, and a vertex
	// format starting at 65,537 lets the quad's indices begin at 0.
	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "DrawIndexed 0 6 3", "BindGeometry", "BindVertexFormat 0 44 0", "Draw 0 65537 0", "BindVertexFormat 0 44 65537", "DrawIndexed 0 6 3"}));
}

TEST_F(RendererBatchingTest, RenderDataLimitZeroDrawsOnlyTheFirst)
{
	renderer.SetMaximumRenderDataCount(0);
	renderer.SetStatisticsEnabled(true);
	BeginFrame();
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangles, 3), &texture);
	renderer.Insert(&a);
	renderer.Insert(&a);
	renderer.Insert(&a);
	renderer.EndFrame();
	EXPECT_EQ(1u, renderer.GetFrameStatistics().fDrawCallCount);
}

TEST_F(RendererBatchingTest, GeometryStoredOnTheGPUIsBoundEachTimeAfterTheBatch)
{
	Geometry* gpu = MakeGeometry(Geometry::kTriangleStrip, 4, true);
	// The batch has no name and prints as a bare BindGeometry, so naming this one tells the two
	// apart in the list.
	Name(gpu, "gpu");
	BeginFrame();
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	Vyr::RenderData g = Data(gpu, &texture);
	Vyr::RenderData c = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	renderer.Insert(&a);
	renderer.Insert(&g);
	renderer.Insert(&g);
	renderer.Insert(&c);
	renderer.EndFrame();

	// After each stored geometry the batch is bound again, even when another stored one follows at
	// once. The last quad then continues the batch at vertex 4 and index 6, behind the first quad.
	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "DrawIndexed 0 6 3", "BindGeometry gpu", "BindVertexFormat 0 44 0", "Draw 0 4 0", "BindGeometry", "BindGeometry gpu", "BindVertexFormat 0 44 0", "Draw 0 4 0", "BindGeometry", "BindVertexFormat 0 44 4", "DrawIndexed 6 6 3"}));
}

TEST_F(RendererBatchingTest, WireframeDrawsLinesWithTheWireframeVariant)
{
	renderer.SetWireframeEnabled(true);
	BeginFrame();
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	Vyr::RenderData b = Data(MakeGeometry(Geometry::kTriangleStrip, 1), &texture); // too short to draw
	renderer.Insert(&a);
	renderer.Insert(&b);
	renderer.EndFrame();

	// A strip of four vertices has five edges, its shared diagonal counted once, and two vertices
	// for each make 10. Variant 4 lies just past the three mask levels.
	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 4", "BindVertexFormat 0 44 0", "Draw 0 10 5"}));
}

TEST_F(RendererBatchingTest, ADrawWithoutGeometryOrProgramIsSkipped)
{
	LogCapture log;
	BeginFrame();
	Vyr::RenderData empty;
	renderer.Insert(&empty);
	renderer.Insert(nullptr);
	renderer.EndFrame();
	// Neither insert may leave a command behind, not even a state change.
	EXPECT_TRUE(Frame().empty());
	EXPECT_NE(std::string::npos, log.text.find("ERROR: Renderer::Insert needs a geometry and a program"));
}

TEST_F(RendererBatchingTest, FrameSetUpAndTargets)
{
	BeginFrame();
	renderer.SetViewport(0, 0, 320, 480);
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	renderer.Insert(&a);
	Vyr::Renderer::ExtraClearOptions options = {true, false, 1.f, 0};
	// Clear has to record the pending draw first, or the quad would land on top of the cleared
	// target. The depth option adds a ClearDepth ahead of Clear.
	renderer.Clear(0.f, 0.f, 0.f, 1.f, &options);
	renderer.SetScissorEnabled(true);
	renderer.EndFrame();

	EXPECT_EQ(Recorded(renderer.Back().GetCommands(), 0), (Strings{"BindUniform 4", "BindUniform 7", "BindUniform 5", "ClearUserUniforms", "SetBlendEnabled 1", "SetBlendFunction 1 7 1 7", "SetBlendEquation 0", "SetViewport", "BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "DrawIndexed 0 6 3", "ClearDepth", "Clear", "SetScissorEnabled"}));
}

} // namespace
