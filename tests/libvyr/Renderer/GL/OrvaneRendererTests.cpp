// The exported renderer interface: handles, state blocks, custom commands with named
// uniforms, geometry writers, program variants and matrices.

#include "GLRendererFixture.h"
#include "support/LogCapture.h"

#include "Renderer/Vyr_CommandBuffer.h"
#include "Renderer/Vyr_HandleScope.h"
#include "orvane/OrvaneRenderer.h"
#include "Renderer/Vyr_RendererHandleKinds.h"

#include <cstring>
#include <string>

namespace GLTest
{
namespace
{

TEST(OrvaneRenderer, ExternalFormatsHaveTheirBytesPerPixel)
{
	EXPECT_EQ(1, OrvaneExternalFormatBPP(1));
	EXPECT_EQ(3, OrvaneExternalFormatBPP(2));
	EXPECT_EQ(4, OrvaneExternalFormatBPP(3));
	// Format 0 answers with the same four bytes as format 3.
	EXPECT_EQ(4, OrvaneExternalFormatBPP(0));
}

TEST(OrvaneRenderer, MatricesAreTheEnginesOwn)
{
	float expected[16], actual[16];
	Vyr::CreateOrthoMatrix(0, 10, 0, 20, -1, 1, expected);
	OrvaneCreateOrthoMatrix(0, 10, 0, 20, -1, 1, actual);
	// A byte comparison leaves no room for rounding: the exported function has to arrive at the
	// very same floats.
	EXPECT_EQ(0, memcmp(expected, actual, sizeof(expected)));

	Vyr::CreatePerspectiveMatrix(60, 1.5f, 1, 100, expected);
	OrvaneCreatePerspectiveMatrix(60, 1.5f, 1, 100, actual);
	EXPECT_EQ(0, memcmp(expected, actual, sizeof(expected)));

	const float eye[3] = {0, 0, 5}, center[3] = {0, 0, 0}, up[3] = {0, 1, 0};
	// The engine takes nine separate floats where the exported call takes three vectors; the
	// values are the same.
	Vyr::CreateViewMatrix(0, 0, 5, 0, 0, 0, 0, 1, 0, expected);
	OrvaneCreateViewMatrix(eye, center, up, actual);
	EXPECT_EQ(0, memcmp(expected, actual, sizeof(expected)));

	float product[16];
	Vyr::Multiply4x4(expected, actual, product);
	// The output is also the second input, so the call must not overwrite elements it still has to
	// read. The reference product is computed first because actual is lost here.
	OrvaneMultiplyMatrix4x4(expected, actual, actual);
	EXPECT_EQ(0, memcmp(product, actual, sizeof(product)));
}

// Uses a renderer that is never initialized and does not ask for a GL context: these tests
// register, record and look up, but replay nothing.
class OrvaneRendererHandles : public ::testing::Test
{
protected:
	Vyr::GLRenderer renderer{nullptr};
};

TEST_F(OrvaneRendererHandles, StateBlocksCopyNoMoreThanEitherSize)
{
	unsigned char defaults[16];
	for (int i = 0; i < 16; i++)
	{
		defaults[i] = (unsigned char)i;
	}
	// A 16-byte block whose defaults are the bytes 0 to 15, so a byte's value tells its position.
	const OrvaneStateBlock block = {16, defaults, nullptr, [](void*, void*, const void*, const void*, unsigned, int, void*) {}, nullptr, 1};
	const unsigned long id = renderer.AddStateBlock(block);
	// Ids start at 1, which leaves 0 free to be refused below.
	ASSERT_EQ(1u, id);

	Vyr::HandleScope scope;
	void* handle = scope.Encode(&renderer, &Vyr::RendererHandleKind());
	unsigned char read[16] = {};
	// The size goes in as the room the caller has and comes back as the block's full size: 8 goes
	// in, 8 bytes are copied, and 16 comes out.
	unsigned size = 8;
	EXPECT_EQ(1, OrvaneRendererReadStateBlock(handle, id, read, &size));
	EXPECT_EQ(16u, size);
	EXPECT_EQ(0, memcmp(defaults, read, 8));
	// The ninth default is 8, so a 0 here shows that the copy stopped at the caller's size.
	EXPECT_EQ(0, read[8]);
	size = 4;
	// A null destination asks for the size alone, and 4 turns into 16.
	EXPECT_EQ(1, OrvaneRendererReadStateBlock(handle, id, nullptr, &size));
	EXPECT_EQ(16u, size);

	unsigned char written[32];
	memset(written, 0xAB, sizeof(written));
	// Offering 32 bytes to a 16-byte block still succeeds; what reads back is the first 16.
	EXPECT_EQ(1, OrvaneRendererWriteStateBlock(handle, id, written, sizeof(written)));
	size = 16;
	EXPECT_EQ(1, OrvaneRendererReadStateBlock(handle, id, read, &size));
	EXPECT_EQ(0, memcmp(written, read, 16));

	// Refusals return 0: ids on either side of the single valid one, a missing size pointer, a raw
	// renderer pointer in place of a handle, and a null handle.
	EXPECT_EQ(0, OrvaneRendererReadStateBlock(handle, 0, read, &size));
	EXPECT_EQ(0, OrvaneRendererReadStateBlock(handle, 2, read, &size));
	EXPECT_EQ(0, OrvaneRendererReadStateBlock(handle, id, read, nullptr));
	EXPECT_EQ(0, OrvaneRendererWriteStateBlock(handle, 0, written, 4));
	EXPECT_EQ(0, OrvaneRendererReadStateBlock(&renderer, id, read, &size));
	EXPECT_EQ(0, OrvaneRendererWriteStateBlock(nullptr, id, written, 4));
}

TEST_F(OrvaneRendererHandles, CommandsAreIssuedByTheirOneBasedIds)
{
	// The second member, the writer, is null, and a payload can still be issued below.
	const OrvaneCommand command = {[](void*, const void*, unsigned) {}, nullptr};
	ASSERT_EQ(1u, renderer.AddCustomCommand(command));
	Vyr::HandleScope scope;
	void* handle = scope.Encode(&renderer, &Vyr::RendererHandleKind());
	const uint32_t before = renderer.GetBackCommandBuffer()->GetNumCommands();
	EXPECT_EQ(0, OrvaneRendererIssueCommand(handle, 0, nullptr, 0));
	EXPECT_EQ(0, OrvaneRendererIssueCommand(handle, 2, nullptr, 0));
	// A refused id must leave nothing behind in the command buffer.
	EXPECT_EQ(before, renderer.GetBackCommandBuffer()->GetNumCommands());
	EXPECT_EQ(1, OrvaneRendererIssueCommand(handle, 1, "abc", 3));
	EXPECT_EQ(before + 1, renderer.GetBackCommandBuffer()->GetNumCommands());

	void* bufferHandle = scope.Encode(renderer.GetBackCommandBuffer(), &Vyr::CommandBufferHandleKind());
	EXPECT_EQ(renderer.GetBackCommandBuffer()->GetBaseAddress(), OrvaneCommandBufferGetBaseAddress(bufferHandle));
	// Handles carry a kind, so a renderer's handle is not accepted where a command buffer's is
	// wanted.
	EXPECT_EQ(nullptr, OrvaneCommandBufferGetBaseAddress(handle));
	const OrvaneNamedUniform uniform = {{nullptr}, 0};
	// The first call fails on the handle's kind, the second on the missing uniform, so neither
	// gets as far as a GL program.
	EXPECT_EQ(0, OrvaneCommandBufferWriteNamedUniform(handle, "u_Tint", &uniform, 16));
	EXPECT_EQ(0, OrvaneCommandBufferWriteNamedUniform(bufferHandle, "u_Tint", nullptr, 16));
}

void IgnoreVertices(void*, const void*, const OrvaneGeometryWriterLayout*, unsigned, unsigned) {}

TEST_F(OrvaneRendererHandles, ComponentWritersAreTakenByNameInsideADraw)
{
	Vyr::HandleScope scope;
	void* handle = scope.Encode(&renderer, &Vyr::RendererHandleKind());
	// The name is one that is accepted below; it is refused here because no writer scope is open
	// yet.
	EXPECT_EQ(0, OrvaneGeometrySetComponentWriter(handle, "uw", &IgnoreVertices, nullptr, 0));
	// Writers are accepted from here until this object is destroyed at the end of the test.
	Vyr::Renderer::GeometryWriterRAII writers(renderer);
	for (const char* name : {"x", "uw", "position", "texCoord", "color", "userData"})
	{
		EXPECT_EQ(1, OrvaneGeometrySetComponentWriter(handle, name, &IgnoreVertices, nullptr, 0)) << name;
	}
	// Near misses: names must match whole and in the same case.
	for (const char* name : {"w", "uv", "", "Position"})
	{
		EXPECT_EQ(0, OrvaneGeometrySetComponentWriter(handle, name, &IgnoreVertices, nullptr, 0)) << name;
	}
	EXPECT_EQ(0, OrvaneGeometrySetComponentWriter(handle, nullptr, &IgnoreVertices, nullptr, 0));
	EXPECT_EQ(0, OrvaneGeometrySetComponentWriter(nullptr, "x", &IgnoreVertices, nullptr, 0));
}

// A plug-in command that uploads the tint recorded in its own payload.
struct TintCommand
{
	static void Write(void*, void* destination, const void* source, unsigned size) { memcpy(destination, source, size); }
	// Runs during replay, when the tinted program is current. A plain function pointer carries no
	// test state, so results go into statics that the test checks after Frame.
	static void Read(void* commandBuffer, const void* payload, unsigned size)
	{
		OrvaneNamedUniform uniform;
		// The payload lies inside the command buffer, so its distance from the base address names
		// it: 40 bytes past the base gives offset 40. isOffset tells the call to read the value
		// that way and not as a pointer.
		uniform.value.offset = (uint64_t)((const unsigned char*)payload - OrvaneCommandBufferGetBaseAddress(commandBuffer));
		uniform.isOffset = 1;
		sWritten = OrvaneCommandBufferWriteNamedUniform(commandBuffer, "u_Tint", &uniform, size);
		sMissing = OrvaneCommandBufferWriteNamedUniform(commandBuffer, "u_Missing", &uniform, size);
		// 64 characters fail on length, while 63 pass that check and fail because the program has
		// no such uniform. Both return 0, so the log has to tell them apart.
		sTooLong = OrvaneCommandBufferWriteNamedUniform(commandBuffer, std::string(64, 'x').c_str(), &uniform, size);
		sLongest = OrvaneCommandBufferWriteNamedUniform(commandBuffer, std::string(63, 'x').c_str(), &uniform, size);

		// 30 bytes hold two whole vec3 values of the four the array has.
		const float triples[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
		const OrvaneNamedUniform values = {{triples}, 0};
		// A vec3 takes 12 bytes, so 30 bytes make two values and the 6 left over are dropped.
		sTriples = OrvaneCommandBufferWriteNamedUniform(commandBuffer, "u_Triples", &values, 30);
		GLint program = 0;
		glGetIntegerv(GL_CURRENT_PROGRAM, &program);
		// Reads back from the program itself: element 1 should hold 4, 5, 6, and element 2 the 0
		// that uniforms have after linking.
		glGetUniformfv((GLuint)program, glGetUniformLocation((GLuint)program, "u_Triples[1]"), sSecondTriple);
		glGetUniformfv((GLuint)program, glGetUniformLocation((GLuint)program, "u_Triples[2]"), sThirdTriple);
	}
	static int sWritten;
	static int sMissing;
	static int sTooLong;
	static int sLongest;
	static int sTriples;
	static float sSecondTriple[3];
	static float sThirdTriple[3];
};
// -1 is neither success nor failure, so a command that never ran cannot pass for either.
int TintCommand::sWritten = -1;
int TintCommand::sMissing = -1;
int TintCommand::sTooLong = -1;
int TintCommand::sLongest = -1;
int TintCommand::sTriples = -1;
float TintCommand::sSecondTriple[3] = {};
float TintCommand::sThirdTriple[3] = {};

TEST_F(GLRendererTest, ACustomCommandUploadsANamedUniformDuringReplay)
{
	// The step term reads all four elements, which keeps the compiler from removing the array, yet
	// changes nothing: the sum is 0 before the upload and 1 + 4 = 5 after it, both above -1, so
	// alpha is multiplied by 1.
	Vyr::Program* tinted = MakeProgram(StockVertexSource(), StockFragmentSource(false, "uniform vec4 u_Tint;\nuniform vec3 u_Triples[4];\n", "	color *= u_Tint;\n	color.a *= step( -1.0, u_Triples[0].x + u_Triples[1].x + u_Triples[2].x + u_Triples[3].x );\n"));
	const OrvaneCommand command = {&TintCommand::Read, &TintCommand::Write};
	const uint16_t id = renderer->AddCustomCommand(command);
	ASSERT_EQ(1u, id);
	const float tint[4] = {0.f, 1.f, 0.5f, 1.f};
	LogCapture log;
	Frame([&]
		{
		// The quad comes first so that its program is current when the command replays. The pixel
		// check below holds only if the quad is drawn after the upload, as u_Tint would otherwise
		// still be 0.
		renderer->Insert( &Data( Quad( 0, 0, 32, 32 ), tinted ) );
		// The renderer's own call counts commands from 0, unlike the exported one, hence id - 1.
		renderer->IssueCustomCommand( id - 1, tint, sizeof( tint ) ); });
	EXPECT_EQ(1, TintCommand::sWritten);
	EXPECT_EQ(0, TintCommand::sMissing);
	EXPECT_TRUE(log.Contains("WARNING: uniform `u_Missing` not found in effect"));
	EXPECT_TRUE(log.Contains("WARNING: Unable to write to uniform `u_Missing`'s range"));
	EXPECT_EQ(0, TintCommand::sTooLong);
	EXPECT_TRUE(log.Contains("ERROR: Uniform name is 64 characters long, maximum length is 63"));
	EXPECT_EQ(0, TintCommand::sLongest);
	EXPECT_TRUE(log.Contains("WARNING: uniform `" + std::string(63, 'x') + "` not found in effect"));
	EXPECT_EQ(1, TintCommand::sTriples);
	EXPECT_EQ(4.f, TintCommand::sSecondTriple[0]);
	EXPECT_EQ(6.f, TintCommand::sSecondTriple[2]);
	EXPECT_EQ(0.f, TintCommand::sThirdTriple[0]);
	// A white vertex colour times the tint gives 0, 255, 127.5.
	EXPECT_TRUE(Near({0, 255, 128, 255}, Pixel(16, 16)));
}

} // namespace
} // namespace GLTest
