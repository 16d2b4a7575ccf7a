// Plug-in hooks inside a frame: custom commands, state blocks, geometry writers, captures.

#include "RendererFixture.h"

#include "Renderer/Vyr_HandleScope.h"
#include "Core/Vyr_Rect.h"

#include <cstring>
#include <string>
#include <vector>

using Vyr::Geometry;
using Strings = std::vector<std::string>;

namespace
{

// Drives a renderer through the shared fixture and checks the hooks that outside code can plug
// into a frame: custom commands, state blocks, geometry writers and texture captures. Hooks are
// registered first, a frame is then filled with Insert calls, and the results are read from the
// back buffer's recorded commands or from what the callbacks stored. Several checks depend on when
// a batch is closed, so the order of Insert, EndFrame and the reads matters.
class RendererPluginTest : public RendererFixture
{
};

void ReadNothing(void*, const void*, unsigned) {}

TEST_F(RendererPluginTest, CustomCommandsReachBothBuffers)
{
	const OrvaneCommand command = {&ReadNothing, nullptr};
	EXPECT_EQ(1, renderer.AddCustomCommand(command));
	EXPECT_EQ(1, renderer.Back().GetCustomCommands().Length());
	// A new command is in the back buffer at once; the other buffer has it only after Swap.
	EXPECT_EQ(0, renderer.Front().GetCustomCommands().Length());
	renderer.Swap();
	EXPECT_EQ(1, renderer.Back().GetCustomCommands().Length());
	EXPECT_EQ(1, renderer.Front().GetCustomCommands().Length());
	EXPECT_EQ(2, renderer.AddCustomCommand(command));
	renderer.Swap();
	EXPECT_EQ(2, renderer.Back().GetCustomCommands().Length());
	EXPECT_EQ(2, renderer.Front().GetCustomCommands().Length());

	// Adding returns the new count while issuing takes a zero-based index: with two commands
	// added, 1 is the last valid index and 2 is refused without recording anything.
	EXPECT_TRUE(renderer.IssueCustomCommand(1, nullptr, 0));
	EXPECT_FALSE(renderer.IssueCustomCommand(2, nullptr, 0));
	EXPECT_EQ(1, renderer.Back().GetCommands().Length());
}

struct BlockCalls
{
	struct Call
	{
		std::string contents;
		bool restore;
		bool handlesDecode;
	};
	std::vector<Call> calls;
};

void OnBlock(void* buffer, void* rendererHandle, const void* newContents, const void*, unsigned size, int restore, void* userData)
{
	static const Vyr::HandleKind kUnknown("Unknown");
	auto* calls = static_cast<BlockCalls*>(userData);
	// True when both handles are non-null and decoding the buffer as an unrelated kind yields
	// null, so a handle cannot pass for another type.
	const bool decodes = buffer && rendererHandle && nullptr == Vyr::HandleScope::Decode(buffer, &kUnknown);
	calls->calls.push_back({std::string((const char*)newContents, size), 0 != restore, decodes});
}

TEST_F(RendererPluginTest, StateBlocksSendChangesAtTheDrawAndRestoreAtTheEnd)
{
	BlockCalls first, second;
	const OrvaneStateBlock blockA = {2, "aa", &first, &OnBlock, nullptr, 1};
	const OrvaneStateBlock blockB = {3, "bbb", &second, &OnBlock, nullptr, 1};
	ASSERT_EQ(1, renderer.AddStateBlock(blockA));
	ASSERT_EQ(2, renderer.AddStateBlock(blockB));

	BeginFrame();
	unsigned char* bytes = nullptr;
	unsigned size = 0;

	// Same bytes written back: no callback.
	ASSERT_TRUE(renderer.GetStateBlockInfo(0, bytes, size, true));
	// AddStateBlock returned 1 for this block, but it is looked up by index 0.
	memcpy(bytes, "aa", 2);
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	renderer.Insert(&a);
	EXPECT_TRUE(first.calls.empty());

	// Written, then read before the next draw: still sent.
	ASSERT_TRUE(renderer.GetStateBlockInfo(0, bytes, size, true));
	memcpy(bytes, "xy", 2);
	ASSERT_TRUE(renderer.GetStateBlockInfo(0, bytes, size, false));
	ASSERT_TRUE(renderer.GetStateBlockInfo(1, bytes, size, true));
	EXPECT_EQ(3u, size);
	memcpy(bytes, "zzz", 3);
	renderer.Insert(&a);
	ASSERT_EQ(1u, first.calls.size());
	EXPECT_EQ("xy", first.calls[0].contents);
	EXPECT_FALSE(first.calls[0].restore);
	EXPECT_TRUE(first.calls[0].handlesDecode);
	ASSERT_EQ(1u, second.calls.size());

	// The changed block breaks the batch: two draws.
	int draws = 0;
	// Counted before EndFrame, while the second batch is still pending, so only the draw closed by
	// the state change is found.
	for (const std::string& line : Frame())
	{
		draws += 0 == line.rfind("Draw", 0);
	}
	renderer.EndFrame();
	EXPECT_EQ(1, draws);

	// Ending the frame sends each changed block once more, now with its default contents.
	ASSERT_EQ(2u, first.calls.size());
	EXPECT_EQ("aa", first.calls[1].contents);
	EXPECT_TRUE(first.calls[1].restore);
	ASSERT_EQ(2u, second.calls.size());
	EXPECT_EQ("bbb", second.calls[1].contents);

	EXPECT_FALSE(renderer.GetStateBlockInfo(2, bytes, size, false));
}

void WriteRed(void* destination, const void*, const Vyr::GeometryWriter::Layout&, unsigned, unsigned count)
{
	for (unsigned i = 0; i < count; i++)
	{
		// The destination already points at the first vertex's red byte, so stepping by a whole
		// vertex touches red and nothing else.
		static_cast<unsigned char*>(destination)[i * sizeof(Geometry::Vertex)] = 200;
	}
}

TEST_F(RendererPluginTest, AWriterAddedInAScopeHoldsOnlyForThatScope)
{
	const Vyr::GeometryWriter red = {&texture, &WriteRed, 0x40, 0, 24, 1, 0};
	EXPECT_FALSE(renderer.AddGeometryWriter(red, false)) << "only inside a scope";

	BeginFrame();
	Geometry* quad = MakeGeometry(Geometry::kTriangles, 3);
	Geometry::Vertex::SetColor4ub(3, quad->GetVertexData(), 1, 2, 3, 4);
	Vyr::RenderData a = Data(quad, &texture);
	// Each insert adds three vertices to the batch: the scopes fill 0 to 2 and 3 to 5, and the
	// insert after them fills 6 to 8.
	for (int scope = 0; scope < 2; scope++)
	{
		Vyr::Renderer::GeometryWriterRAII writers(renderer);
		EXPECT_TRUE(renderer.AddGeometryWriter(red, false));
		renderer.Insert(&a);
	}
	renderer.Insert(&a);
	renderer.EndFrame();

	const Geometry* batch = static_cast<const Geometry*>(renderer.Back().GetCommands()[kFrameSetUp].object);
	const Geometry::Vertex* v = batch->GetVertexData();
	for (int scope = 0; scope < 2; scope++)
	{
		EXPECT_EQ(200, v[scope * 3].rs) << "the added writer owns red";
		EXPECT_EQ(2, v[scope * 3].gs) << "the default writer still copies the rest";
	}
	EXPECT_EQ(1, v[6].rs) << "after the scope the default writer copies red again";
	EXPECT_EQ(4, v[8].as);
}

TEST_F(RendererPluginTest, CapturesIntoOneTextureAreOneTargetInOrder)
{
	BeginFrame();
	renderer.InsertCaptureRect(nullptr, &texture2, Vyr::Rect(1.f, 0.f, 2.f, 2.f), Vyr::Rect(0.f, 0.f, 1.f, 1.f));
	renderer.InsertCaptureRect(nullptr, &texture2, Vyr::Rect(5.f, 0.f, 6.f, 2.f), Vyr::Rect(3.f, 0.f, 4.f, 1.f));
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	renderer.Insert(&a);
	renderer.EndFrame();

	Strings captures;
	for (const Vyr::RecordedCommand& command : renderer.Back().GetCommands())
	{
		if (Vyr::RecordedCommand::kCaptureRect == command.op)
		{
			// The first argument is the left edge of the first rectangle, 1 or 5, which tells the
			// two captures apart and shows their order.
			captures.push_back(Describe(command) + " " + std::to_string(command.args[0]));
		}
	}
	EXPECT_EQ(captures, (Strings{"CaptureRect texture2 1", "CaptureRect texture2 5"}));
	// Without a blit the capture step binds the fill texture itself, after the captures.
	const Strings frame = Frame();
	EXPECT_EQ("BindTexture texture 0", frame[frame.size() - 3]);
}

} // namespace
