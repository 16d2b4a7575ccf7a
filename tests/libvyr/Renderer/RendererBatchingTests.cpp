// What one frame of draws records: state only where it changes, strips merged, lists not.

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
};

TEST_F(RendererBatchingTest, ConsecutiveStripsShareOneDrawWithDegenerateJoins)
{
	renderer.SetStatisticsEnabled(true);
	BeginFrame();
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	Vyr::RenderData b = Data(MakeGeometry(Geometry::kTriangleStrip, 5)); // no fill: keeps the bound texture
	renderer.Insert(&a);
	renderer.Insert(&b);
	renderer.EndFrame();

	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "Draw 0 12 0"})); // (4 + 2) + (5 + 2) - 1
	EXPECT_EQ(1u, renderer.GetFrameStatistics().fDrawCallCount);
	EXPECT_EQ(10u, renderer.GetFrameStatistics().fTriangleCount);

	// The batch holds a0 a0 a1 a2 a3 a3 b0 b0 ... b4 b4: degenerate joins between the strips.
	const Geometry* batch = static_cast<const Geometry*>(renderer.Back().GetCommands()[kFrameSetUp].object);
	const float expected[] = {0, 0, 1, 2, 3, 3, 0, 0, 1, 2, 3, 4, 4};
	ASSERT_EQ(13u, batch->GetVerticesUsed());
	for (unsigned i = 0; i < 13; i++)
	{
		EXPECT_EQ(expected[i], batch->GetVertexData()[i].x) << "vertex " << i;
	}
}

TEST_F(RendererBatchingTest, TriangleListsAreNotMergedButShareTheBatch)
{
	renderer.SetStatisticsEnabled(true);
	BeginFrame();
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangles, 3), &texture);
	Vyr::RenderData b = Data(MakeGeometry(Geometry::kTriangles, 6), &texture);
	renderer.Insert(&a);
	renderer.Insert(&b);
	renderer.EndFrame();

	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "Draw 0 3 2", "Draw 3 6 2"}));
	EXPECT_EQ(2u, renderer.GetFrameStatistics().fDrawCallCount);
	EXPECT_EQ(3u, renderer.GetFrameStatistics().fTriangleCount);
}

TEST_F(RendererBatchingTest, StateChangesBreakTheBatchAndAreRecordedOnce)
{
	BeginFrame();
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	Vyr::RenderData b = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture2);
	Vyr::RenderData c = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture2, &program2);
	Vyr::RenderData d = c;
	d.fBlendMode = Vyr::BlendMode(RenderTypes::kAdditive, true);
	renderer.Insert(&a);
	renderer.Insert(&b);
	renderer.Insert(&c);
	renderer.Insert(&d);
	renderer.Insert(&d);
	renderer.EndFrame();

	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "Draw 0 5 0", "BindTexture texture2 0", "BindUniform 6", "Draw 6 5 0", "BindProgram program2 0", "Draw 12 5 0", "SetBlendFunction 1 1 1 1", "Draw 18 11 0"}));
}

TEST_F(RendererBatchingTest, BlendEquationTransitions)
{
	struct Case
	{
		RenderTypes::_BlendEquation to;
		Strings recorded;
	};
	const Case cases[] =
		{
			{RenderTypes::kSubtractEquation, {"SetBlendEquation 1"}},
			{RenderTypes::kDisabledEquation, {"SetBlendEnabled 0", "SetBlendEquation 3"}},
			{RenderTypes::kAddEquation, {"SetBlendEnabled 1", "SetBlendEquation 0"}},
			{RenderTypes::kReverseSubtractEquation, {"SetBlendEquation 2"}},
		};

	BeginFrame();
	Vyr::RenderData first = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	renderer.Insert(&first);
	for (const Case& test : cases)
	{
		const int before = renderer.Back().GetCommands().Length();
		Vyr::RenderData data = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
		data.fBlendEquation = test.to;
		renderer.Insert(&data);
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
	EXPECT_EQ(1, renderer.GetVersionCode(false));
	renderer.PopMask();
	renderer.Insert(&c);
	renderer.EndFrame();

	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "Draw 0 5 0", "BindTexture mask 2", "BindUniform maskMatrix 1", "BindProgram program 1", "Draw 6 5 0", "BindProgram program 0", "Draw 12 5 0"}));
}

TEST_F(RendererBatchingTest, RenderDataMaskBindsAboveThePushedMasks)
{
	BeginFrame();
	renderer.PushMask(&mask, &maskMatrix);
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	a.fMaskTexture = &texture2;
	a.fMaskUniform = &maskMatrix;
	renderer.Insert(&a);
	renderer.EndFrame();

	EXPECT_EQ(Frame(), (Strings{"BindTexture mask 2", "BindUniform maskMatrix 1", "BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 2", "BindTexture texture2 3", "BindVertexFormat 0 44 0", "Draw 0 5 0"}));
}

struct LogCapture
{
	LogCapture() { Vyr_LogSetSink(&Sink, this); }
	~LogCapture() { Vyr_LogSetSink(nullptr, nullptr); }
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
	a.fMaskTexture = &texture2;
	renderer.Insert(&a);
	renderer.EndFrame();

	for (const Vyr::RecordedCommand& command : renderer.Back().GetCommands())
	{
		if (Vyr::RecordedCommand::kBindUniform == command.op && &maskMatrix == command.object)
		{
			EXPECT_LE(command.args[0], 3) << "must not take the total-time slot";
		}
		if (Vyr::RecordedCommand::kBindTexture == command.op)
		{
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
	Vyr::RenderData b = Data(MakeGeometry(Geometry::kTriangles, 1000), &texture);
	renderer.Insert(&a);
	renderer.Insert(&b);
	renderer.EndFrame();

	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "Draw 0 1000 2", "BindGeometry", "BindVertexFormat 0 44 0", "Draw 0 1000 2"}));
	const auto& commands = renderer.Back().GetCommands();
	EXPECT_NE(commands[kFrameSetUp].object, commands[kFrameSetUp + 6].object);
}

TEST_F(RendererBatchingTest, MergingStripsGrowTheBatchInsteadOfSplittingTheDraw)
{
	BeginFrame();
	std::vector<Vyr::RenderData> quads;
	for (int i = 0; i < 300; i++)
	{
		quads.push_back(Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture));
	}
	for (const Vyr::RenderData& quad : quads)
	{
		renderer.Insert(&quad);
	}
	renderer.EndFrame();

	const Strings frame = Frame();
	EXPECT_EQ("Draw 0 1799 0", frame.back()); // 300 x 6 - 1
	EXPECT_EQ(1, std::count(frame.begin(), frame.end(), std::string("BindGeometry")));
	const Geometry* batch = static_cast<const Geometry*>(renderer.Back().GetCommands()[kFrameSetUp].object);
	EXPECT_EQ(1800u, batch->GetVerticesUsed());
	EXPECT_EQ(3.f, batch->GetVertexData()[1799].x) << "the grown batch kept every quad";
	EXPECT_EQ(2.f, batch->GetVertexData()[1203].x);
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

	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "Draw 0 5 0", "BindGeometry gpu", "BindVertexFormat 0 44 0", "Draw 0 4 0", "BindGeometry", "BindGeometry gpu", "BindVertexFormat 0 44 0", "Draw 0 4 0", "BindGeometry", "BindVertexFormat 0 44 6", "Draw 0 5 0"}));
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

	EXPECT_EQ(Frame(), (Strings{"BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 4", "BindVertexFormat 0 44 0", "Draw 0 10 5"}));
}

TEST_F(RendererBatchingTest, IndexedTrianglesWithoutAnIndexBufferAreSpelledOut)
{
	Geometry* indexed = MakeGeometry(Geometry::kTriangles, 0);
	indexed->SetPrimitiveType(Geometry::kIndexedTriangles);
	indexed->Resize(4, 7, false);
	for (unsigned i = 0; i < 4; i++)
	{
		indexed->GetVertexData()[i].Zero();
		indexed->GetVertexData()[i].SetPos((float)i, 0.f);
	}
	indexed->SetVerticesUsed(4);
	const Geometry::Index indices[] = {0, 1, 2, 2, 1, 9, 3}; // 9 is out of range; 3 is an incomplete triple
	std::copy(indices, indices + 7, indexed->GetIndexData());
	indexed->SetIndicesUsed(7);

	BeginFrame();
	Vyr::RenderData a = Data(indexed, &texture);
	renderer.Insert(&a);
	renderer.EndFrame();
	EXPECT_EQ("Draw 0 6 2", Frame().back());
}

TEST_F(RendererBatchingTest, ADrawWithoutGeometryOrProgramIsSkipped)
{
	LogCapture log;
	BeginFrame();
	Vyr::RenderData empty;
	renderer.Insert(&empty);
	renderer.Insert(nullptr);
	renderer.EndFrame();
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
	renderer.Clear(0.f, 0.f, 0.f, 1.f, &options);
	renderer.SetScissorEnabled(true);
	renderer.EndFrame();

	EXPECT_EQ(Recorded(renderer.Back().GetCommands(), 0), (Strings{"BindUniform 4", "BindUniform 7", "BindUniform 5", "ClearUserUniforms", "SetBlendEnabled 1", "SetBlendFunction 1 7 1 7", "SetBlendEquation 0", "SetViewport", "BindGeometry", "BindTexture texture 0", "BindUniform 6", "BindProgram program 0", "BindVertexFormat 0 44 0", "Draw 0 5 0", "ClearDepth", "Clear", "SetScissorEnabled"}));
}

} // namespace
