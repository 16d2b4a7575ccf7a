// The byte stream that recording writes, record by record, without a GL context.

#include "support/LogCapture.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/GL/Vyr_GLCommandBuffer.h"
#include "Renderer/GL/Vyr_GLProgram.h"
#include "Renderer/GL/Vyr_GLTexture.h"
#include "Core/Vyr_Rect.h"
#include "orvane/OrvaneRendererRecords.h"
#include "Renderer/Vyr_ShaderResource.h"
#include "Renderer/Vyr_TextureBitmap.h"
#include "Renderer/Vyr_TimeTransform.h"
#include "Renderer/Vyr_Uniform.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

// Builds by hand the bytes that a recording should leave behind. A test records through the
// buffer, appends the same records here in the same order, and compares the two byte vectors
// whole, so a wrong width, order or value anywhere fails the test.
class Expected
{
public:
	// The type argument sets the width in the stream: Add<uint16_t>(2) appends two bytes and
	// Add<uint32_t>(2) four. A wrong type shifts everything after it, so integer literals are
	// given their type explicitly.
	template <typename T>
	Expected& Add(const T& value)
	{
		const size_t end = fBytes.size();
		fBytes.resize(end + sizeof(T));
		// Fields follow one another without padding, so a pointer after a 4-byte opcode may sit at
		// an unaligned offset. Copying bytes is valid there, where storing through a typed pointer
		// would not be.
		memcpy(fBytes.data() + end, &value, sizeof(T));
		return *this;
	}
	Expected& Op(uint32_t opcode) { return Add(opcode); }
	// Appends the address itself, in the platform's pointer width, and nothing of the object it
	// points to.
	Expected& Pointer(const void* pointer) { return Add(pointer); }

	const Bytes& Get() const { return fBytes; }

private:
	Bytes fBytes;
};

// Holds a buffer plus one texture and one program whose GPU counterparts are plain members.
// Records name those counterparts by address, so the tests know which pointers to expect without
// creating anything in GL.
class CommandStreamTest : public ::testing::Test
{
protected:
	CommandStreamTest() :
		buffer(nullptr),
		texture(nullptr, 8, 4, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterLinear),
		program(nullptr)
	{
		texture.SetGPUResource(&gpuTexture);
		program.SetGPUResource(&gpuProgram);
	}

	~CommandStreamTest() override
	{
		// Members are destroyed in reverse order, so gpuTexture and gpuProgram go before the
		// objects that point at them. Unlinking first keeps the texture and the program from
		// holding dangling pointers in their own destructors.
		texture.SetGPUResource(nullptr);
		program.SetGPUResource(nullptr);
	}

	// Copies the stream as it stands now. A buffer without storage has a null base address and
	// gives an empty vector.
	Bytes Stream() const
	{
		const unsigned char* base = buffer.GetBaseAddress();
		return base ? Bytes(base, base + buffer.GetBytesUsed()) : Bytes();
	}

	Vyr::GLCommandBuffer buffer;
	Vyr::TextureBitmap texture;
	Vyr::GLTexture gpuTexture;
	Vyr::Program program;
	Vyr::GLProgram gpuProgram;
};

TEST_F(CommandStreamTest, StateRecordsCarryTheirPayloadsBackToBack)
{
	buffer.SetBlendEnabled(true);
	buffer.SetBlendEnabled(false);
	buffer.SetViewport(1, 2, 640, 480);
	buffer.SetScissorEnabled(true);
	buffer.SetScissorRegion(-3, 4, 5, 6);
	buffer.SetMultisampleEnabled(false);
	buffer.ClearDepth(0.5f);
	buffer.ClearStencil(7);
	buffer.Clear(0.f, 0.25f, 0.5f, 1.f);
	buffer.BindTexture(&texture, 2);
	buffer.BindFrameBufferObject(nullptr, false);

	Expected expected;
	// Records without arguments, such as the blend switches, are just their 4-byte opcode. The
	// viewport record takes 20 bytes: the opcode and four 32-bit integers.
	expected.Op(20).Op(21);
	expected.Op(24).Add<int32_t>(1).Add<int32_t>(2).Add<int32_t>(640).Add<int32_t>(480);
	expected.Op(25);
	// The scissor origin may be negative, so it is written as a signed integer and must not be
	// clamped while recording.
	expected.Op(27).Add<int32_t>(-3).Add<int32_t>(4).Add<int32_t>(5).Add<int32_t>(6);
	expected.Op(29);
	expected.Op(30).Add(0.5f);
	expected.Op(31).Add<uint32_t>(7);
	expected.Op(32).Add(0.f).Add(0.25f).Add(0.5f).Add(1.f);
	// The unit comes before the pointer, the reverse of BindTexture's argument order.
	expected.Op(4).Add<uint32_t>(2).Pointer(&gpuTexture);
	// Binding no frame buffer object has its own opcode without a payload, so no null pointer is
	// written.
	expected.Op(1);
	EXPECT_EQ(expected.Get(), Stream());
	EXPECT_EQ(11u, buffer.GetNumCommands());
}

TEST_F(CommandStreamTest, BlendFactorsAndEquationsBecomeGLValues)
{
	// Parameter 11 matches no named factor and is recorded as GL_SRC_ALPHA. The four values keep
	// the constructor's order: source and destination for colour, then source and destination for
	// alpha.
	const Vyr::BlendMode mode(Vyr::BlendMode::kSrcAlphaSaturate, Vyr::BlendMode::kOneMinusDstAlpha, (Vyr::BlendMode::_Param)11, Vyr::BlendMode::kZero);
	buffer.SetBlendFunction(mode);
	buffer.SetBlendEquation(Vyr::RenderTypes::kSubtractEquation);
	buffer.SetBlendEquation(Vyr::RenderTypes::kReverseSubtractEquation);
	buffer.SetBlendEquation(Vyr::RenderTypes::kDisabledEquation);

	Expected expected;
	expected.Op(22).Add<uint32_t>(GL_SRC_ALPHA_SATURATE).Add<uint32_t>(GL_ONE_MINUS_DST_ALPHA).Add<uint32_t>(GL_SRC_ALPHA).Add<uint32_t>(GL_ZERO);
	expected.Op(23).Add<uint32_t>(GL_FUNC_SUBTRACT);
	expected.Op(23).Add<uint32_t>(GL_FUNC_REVERSE_SUBTRACT);
	// A disabled equation still has to leave a valid GL value in the record, and that value is
	// GL_FUNC_ADD.
	expected.Op(23).Add<uint32_t>(GL_FUNC_ADD);
	EXPECT_EQ(expected.Get(), Stream());
}

TEST_F(CommandStreamTest, CaptureNamesTheTextureOnlyWithoutATarget)
{
	const Vyr::Rect source(1.f, 2.f, 9.f, 6.f);
	const Vyr::Rect destination(-1.f, 0.f, 7.f, 8.f);
	Vyr::FrameBufferObject fbo(nullptr, &texture, nullptr);
	buffer.CaptureRect(nullptr, texture, source, destination);
	buffer.CaptureRect(&fbo, texture, source, destination);

	Expected expected;
	// The first pass expects the capture without a target, which names the GPU texture. The second
	// expects the one with a frame buffer object, where the pointer is null. Both carry the two
	// rectangles and the 8 by 4 size of the texture.
	for (const void* pointer : {(const void*)&gpuTexture, (const void*)nullptr})
	{
		expected.Op(2).Pointer(pointer);
		expected.Add(1.f).Add(2.f).Add(9.f).Add(6.f).Add(-1.f).Add(0.f).Add(7.f).Add(8.f);
		expected.Add<uint32_t>(8).Add<uint32_t>(4);
	}
	EXPECT_EQ(expected.Get(), Stream());
}

// Binding a uniform writes nothing by itself; a draw first sends the bindings that are newer than
// the last ones sent. The second draw therefore sends none, and the third sends the time again
// because it was bound again, although its value is the same.
TEST_F(CommandStreamTest, DrawsSendEachNewerUniformBindingOnce)
{
	Vyr::Uniform time(nullptr, Vyr::Uniform::kScalar);
	Vyr::Uniform matrix(nullptr, Vyr::Uniform::kMat3);
	time.SetValue(2.5f);
	for (int i = 0; i < 9; i++)
	{
		matrix.GetData()[i] = (float)i;
	}
	buffer.BindProgram(&program, Vyr::Program::kMaskCount1);
	buffer.BindUniform(&time, 4);
	buffer.BindUniform(&matrix, 1);
	buffer.Draw(3, 4, Vyr::Geometry::kTriangleStrip);
	buffer.Draw(0, 6, Vyr::Geometry::kTriangles);
	buffer.BindUniform(&time, 4);
	buffer.DrawIndexed(9, 12, Vyr::Geometry::kIndexedTriangles);

	Expected expected;
	expected.Op(5).Add<uint32_t>(1).Pointer(&gpuProgram);
	// The matrix comes first although it was bound last: slot 1 is sent before slot 4. Each
	// uniform record holds the program, the slot and then the raw floats, nine for this matrix and
	// one for the scalar.
	expected.Op(15 + 3).Pointer(&gpuProgram).Add<uint32_t>(1);
	for (int i = 0; i < 9; i++)
	{
		expected.Add((float)i);
	}
	expected.Op(14).Pointer(&gpuProgram).Add<uint32_t>(4).Add(2.5f);
	expected.Op(33).Add<uint32_t>(GL_TRIANGLE_STRIP).Add<uint32_t>(3).Add<uint32_t>(4);
	expected.Op(33).Add<uint32_t>(GL_TRIANGLES).Add<uint32_t>(0).Add<uint32_t>(6);
	expected.Op(14).Pointer(&gpuProgram).Add<uint32_t>(4).Add(2.5f);
	expected.Op(34).Add<uint32_t>(GL_TRIANGLES).Add<uint32_t>(9).Add<uint32_t>(12);
	EXPECT_EQ(expected.Get(), Stream());
	// One program, three uniform and three draw records make seven; the BindUniform calls are not
	// counted themselves.
	EXPECT_EQ(7u, buffer.GetNumCommands());
}

TEST_F(CommandStreamTest, ATimeTransformSendsTheTransformedTimeAndKeepsTheRawOne)
{
	Vyr::ShaderResource resource;
	Vyr::TimeTransform modulo;
	modulo.fFunc = Vyr::TimeTransform::kModulo;
	// With an argument of 2, a time of 5.5 becomes 5.5 - 2 * 2 = 1.5, the value expected in both
	// uniform records.
	modulo.fArg1 = 2.f;
	resource.SetTimeDependent(true);
	resource.SetTimeTransform(&modulo);
	program.SetShaderResource(&resource);
	Vyr::Uniform time(nullptr, Vyr::Uniform::kScalar);
	time.SetValue(5.5f);

	buffer.PrepareTimeTransforms(nullptr);
	// The uniform is bound before the program, yet its record follows the program's, since sending
	// waits for the draw.
	buffer.BindUniform(&time, 4);
	buffer.BindProgram(&program, Vyr::Program::kMaskCount0);
	buffer.Draw(0, 3, Vyr::Geometry::kTriangles);
	buffer.Draw(0, 3, Vyr::Geometry::kTriangles);

	Expected expected;
	expected.Op(5).Add<uint32_t>(0).Pointer(&gpuProgram);
	expected.Op(14).Pointer(&gpuProgram).Add<uint32_t>(4).Add(1.5f);
	expected.Op(33).Add<uint32_t>(GL_TRIANGLES).Add<uint32_t>(0).Add<uint32_t>(3);
	// The transformed time is marked stale, so every draw sends it again.
	expected.Op(14).Pointer(&gpuProgram).Add<uint32_t>(4).Add(1.5f);
	expected.Op(33).Add<uint32_t>(GL_TRIANGLES).Add<uint32_t>(0).Add<uint32_t>(3);
	EXPECT_EQ(expected.Get(), Stream());
	// The transform must not leak into the uniform: other programs may read the same time
	// untransformed, so it has to hold 5.5 again after the draws.
	float raw = 0.f;
	time.GetValue(raw);
	EXPECT_EQ(5.5f, raw);
	// The resource is local and dies before the fixture's program, so the link is cut while both
	// exist.
	program.SetShaderResource(nullptr);
}

TEST_F(CommandStreamTest, ClearedUserUniformsAreNotSent)
{
	Vyr::Uniform user(nullptr, Vyr::Uniform::kVec4);
	buffer.BindProgram(&program, Vyr::Program::kMaskCount0);
	buffer.BindUniform(&user, 9);
	// Clearing happens between the bind and the draw, so the pending value for slot 9 is dropped
	// and the stream holds just the program and the draw.
	buffer.ClearUserUniforms();
	buffer.Draw(0, 3, Vyr::Geometry::kTriangles);

	Expected expected;
	expected.Op(5).Add<uint32_t>(0).Pointer(&gpuProgram);
	expected.Op(33).Add<uint32_t>(GL_TRIANGLES).Add<uint32_t>(0).Add<uint32_t>(3);
	EXPECT_EQ(expected.Get(), Stream());
}

// Indexed and plain triangles share GL_TRIANGLES. What tells them apart in the stream is the draw
// opcode, 34 against 33.
TEST_F(CommandStreamTest, PrimitiveModesBecomeGLModes)
{
	const struct
	{
		Vyr::Geometry::_Mode mode;
		GLenum gl;
	} cases[] =
		{
			{Vyr::Geometry::kTriangleStrip, GL_TRIANGLE_STRIP},
			{Vyr::Geometry::kTriangleFan, GL_TRIANGLE_FAN},
			{Vyr::Geometry::kTriangles, GL_TRIANGLES},
			{Vyr::Geometry::kIndexedTriangles, GL_TRIANGLES},
			{Vyr::Geometry::kLineLoop, GL_LINE_LOOP},
			{Vyr::Geometry::kLines, GL_LINES},
		};
	for (const auto& entry : cases)
	{
		EXPECT_EQ(entry.gl, Vyr::GLCommandBuffer::PrimitiveModeForMode(entry.mode)) << entry.mode;
	}
}

// Codes 1 to 3 have formats of their own. Code 0 and the out-of-range 4 and 6 give GL_ALPHA, so an
// unexpected code still yields a usable GL enum.
TEST(GLTextureFormats, FormatsBeyondTheKnownThreeUploadAsAlpha)
{
	const struct
	{
		int format;
		GLenum gl;
	} cases[] =
		{
			{0, GL_ALPHA},
			{1, GL_LUMINANCE},
			{2, GL_RGB},
			{3, GL_RGBA},
			{4, GL_ALPHA},
			{6, GL_ALPHA},
		};
	for (const auto& entry : cases)
	{
		EXPECT_EQ(entry.gl, Vyr::GLTexture::FormatForTexture(entry.format)) << entry.format;
	}
}

// A format record has a variable length: fixed fields, a 16-bit attribute count with that many
// attributes, then a 16-bit group count with that many groups. A reader has to use both counts to
// find the next record.
TEST_F(CommandStreamTest, VertexFormatWritesTheListsRecordsAsHeld)
{
	const OrvaneVertexExtensionAttribute attributes[] =
		{
			{"weight", 1, 0, 2, 0, 0},
			{"offset", 1, 0, 3, 0, 1},
		};
	const OrvaneVertexExtension definition = {24, 0, 2, attributes};
	Vyr::FormatExtensionList list;
	list.Build(nullptr, &definition);
	Vyr::Geometry::Vertex instances[2];
	buffer.BindInstancing(5, instances);
	buffer.BindVertexFormat(&list, 2, 88, 7);
	buffer.BindVertexFormat(nullptr, 0, 44, 0);

	Expected expected;
	expected.Op(6).Add<uint32_t>(5).Pointer(instances);
	expected.Op(7).Add<uint16_t>(2).Add<uint16_t>(88).Add<uint32_t>(7);
	expected.Add<uint16_t>(2);
	for (unsigned i = 0; i < 2; i++)
	{
		// The list's own structures are expected byte for byte, so a change to their layout
		// changes the stream as well.
		expected.Add(list.GetAttributes()[i]);
	}
	expected.Add<uint16_t>((uint16_t)list.GetGroupCount());
	for (unsigned i = 0; i < list.GetGroupCount(); i++)
	{
		expected.Add(list.GetGroups()[i]);
	}
	// Without a list both counts are still written as zero, which makes this record 16 bytes long
	// and lets one reader handle both forms.
	expected.Op(7).Add<uint16_t>(0).Add<uint16_t>(44).Add<uint32_t>(0).Add<uint16_t>(0).Add<uint16_t>(0);
	EXPECT_EQ(expected.Get(), Stream());
}

// Collects what the replayed commands received. It is global because the callbacks are plain
// function pointers that know nothing of the running test, so each test that uses it must reset it
// first.
struct CustomLog
{
	std::vector<Bytes> payloads;
	std::vector<unsigned> sizes;
};
CustomLog sCustomLog;

// Reversing the bytes proves that the writer produced the payload: {1, 2, 3} must arrive as {3, 2,
// 1}, which a plain copy by the buffer would not give.
void WriteReversed(void*, void* destination, const void* source, unsigned size)
{
	for (unsigned i = 0; i < size; i++)
	{
		((unsigned char*)destination)[i] = ((const unsigned char*)source)[size - 1 - i];
	}
}

void ReadPayload(void*, const void* payload, unsigned size)
{
	// Copies the bytes out, so the log stays valid after Execute has emptied the buffer.
	sCustomLog.payloads.emplace_back((const unsigned char*)payload, (const unsigned char*)payload + size);
	sCustomLog.sizes.push_back(size);
}

TEST_F(CommandStreamTest, CustomCommandsCarryExactlyTheWrittenPayload)
{
	sCustomLog = CustomLog();
	const OrvaneCommand command = {&ReadPayload, &WriteReversed};
	buffer.AddCommand(&command);
	buffer.AddCommand(&command);
	const unsigned char data[] = {1, 2, 3};
	buffer.IssueCommand(1, data, 3);
	buffer.IssueCommand(0, nullptr, 0);

	Expected expected;
	// Custom opcodes start at 35 and follow the order of registration, so command 1 is 36. The
	// payload size comes next, and a size of zero with null data is still a complete record.
	expected.Op(36).Add<uint32_t>(3).Add<uint8_t>(3).Add<uint8_t>(2).Add<uint8_t>(1);
	expected.Op(35).Add<uint32_t>(0);
	EXPECT_EQ(expected.Get(), Stream());

	buffer.Execute(false);
	ASSERT_EQ(2u, sCustomLog.sizes.size());
	EXPECT_EQ((Bytes{3, 2, 1}), sCustomLog.payloads[0]);
	EXPECT_EQ(0u, sCustomLog.sizes[1]);
	// Execute also resets the buffer, so the next recording starts from an empty stream.
	EXPECT_EQ(0u, buffer.GetBytesUsed());
	EXPECT_EQ(0u, buffer.GetNumCommands());
}

// A buffer built by a plug-in with more commands than this buffer knows must not lose
// the records that follow the unknown one.
class ForeignStream : public Vyr::GLCommandBuffer
{
public:
	using Vyr::GLCommandBuffer::GLCommandBuffer;
	// Writes a record in the layout of IssueCommand, an opcode, a size and then the payload, but
	// without checking that the id is registered. The count is raised by hand because the raw
	// writes do not go through a recording method.
	void AppendUnknownCommand(uint32_t id, unsigned size)
	{
		Write<uint32_t>(kFirstCustomCommand + id);
		Write<uint32_t>(size);
		for (unsigned i = 0; i < size; i++)
		{
			Write<uint8_t>(0xEE);
		}
		++fNumCommands;
	}
};

TEST(CommandStreamReplay, AnUnknownCustomCommandIsSkippedWithItsPayload)
{
	sCustomLog = CustomLog();
	ForeignStream stream(nullptr);
	const OrvaneCommand command = {&ReadPayload, nullptr};
	stream.AddCommand(&command);
	// Id 9 has no registered command, so the replay can do no more than use the size to step over
	// 5 bytes. Without that step the 0xEE filler would be taken for the next opcode and the
	// command after it would be lost.
	stream.AppendUnknownCommand(9, 5);
	const unsigned char data[] = {4, 5};
	stream.IssueCommand(0, data, 2);
	stream.Execute(false);
	ASSERT_EQ(1u, sCustomLog.payloads.size());
	EXPECT_EQ(2u, sCustomLog.sizes[0]);
}

TEST_F(CommandStreamTest, NamedUniformsAreRefusedOutsideAReplay)
{
	LogCapture log;
	const float value = 1.f;
	// Writing a uniform by name needs the program that a replay has bound. While merely recording
	// there is none, so the call answers false and logs the reason.
	EXPECT_FALSE(buffer.WriteNamedUniform("u_Extra", &value, sizeof(value)));
	EXPECT_TRUE(log.Contains("No shader bound yet"));
}

TEST_F(CommandStreamTest, AnEmptyBufferExecutesAndStaysEmpty)
{
	// Asking for a timed run of nothing gives exactly 0 and must not depend on the buffer having
	// storage.
	EXPECT_EQ(0.f, buffer.Execute(true));
	EXPECT_EQ(0u, buffer.GetNumCommands());
	EXPECT_EQ(0u, buffer.GetBytesUsed());
}

} // namespace
