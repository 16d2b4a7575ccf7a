// Shader text assembly, its compilation on the context's GLSL ES 1.00, the compile and
// link reports, and uniforms looked up by name.

#include "GLContext.h"
#include "support/LogCapture.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/GL/Vyr_GLExtraUniforms.h"
#include "Renderer/GL/Vyr_GLProgram.h"
#include "Renderer/GL/Vyr_GLShaderText.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_ProgramHeader.h"
#include "Renderer/Vyr_ShaderResource.h"

#include <GLES2/gl2.h>

#include <cstring>

namespace
{

using Vyr::GLShaderPieces;
using Vyr::GLShaderTextInputs;

// Shader text is put together from named pieces, first checked as plain strings and then compiled
// and linked on a real context. The helpers build assembly inputs and vertex extension lists;
// GLProgramTest feeds sources to a Program, and its GLProgram compiles the variant that is bound.
// Later tests capture the log to check compile, link and uniform messages. The shell transform
// callbacks share one static record, which has to be reset before use.
GLShaderTextInputs Inputs(unsigned variant, Vyr::FormatExtensionList* extension = nullptr, const char* suffix = nullptr, const char* header = "HEADER\n")
{
	// The literal true fills the highPrecision field, which the low precision case below switches
	// off by hand.
	return GLShaderTextInputs{header, "VERTEX", "FRAGMENT", extension, variant, true, suffix};
}

std::vector<std::string> Names(const GLShaderPieces& pieces)
{
	// The piece names are C strings; turning them into std::string makes the comparisons go by
	// content and not by address.
	return std::vector<std::string>(pieces.names.begin(), pieces.names.end());
}

std::unique_ptr<Vyr::FormatExtensionList> MakeList(const std::vector<OrvaneVertexExtensionAttribute>& attributes, bool instancedByID = false)
{
	// The definition points into the caller's vector, which the tests pass as a temporary, so it
	// is valid only while Build runs.
	const OrvaneVertexExtension definition = {24, instancedByID ? 1u : 0u, (uint32_t)attributes.size(), attributes.data()};
	auto list = std::make_unique<Vyr::FormatExtensionList>();
	list->Build(nullptr, &definition);
	return list;
}

TEST(GLShaderText, PlainProgramsHaveFivePiecesPerStage)
{
	const GLShaderPieces vertex = Vyr::AssembleVertexShaderText(Inputs(0));
	EXPECT_EQ((std::vector<std::string>{"header", "highpSupport", "mask", "texCoordZ", "vertexSource"}), Names(vertex));
	// The texCoordZ piece has a name but adds no text here: the mask define is followed directly
	// by the vertex source.
	EXPECT_EQ("HEADER\n#define FRAGMENT_SHADER_SUPPORTS_HIGHP 1\n#define MASK_COUNT 0\nVERTEX", vertex.Joined());

	GLShaderTextInputs lowPrecision = Inputs(0);
	lowPrecision.highPrecision = false;
	EXPECT_EQ("#define FRAGMENT_SHADER_SUPPORTS_HIGHP 0\n", Vyr::AssembleFragmentShaderText(lowPrecision).texts[1]);

	const GLShaderPieces fragment = Vyr::AssembleFragmentShaderText(Inputs(0));
	EXPECT_EQ((std::vector<std::string>{"header", "highpSupport", "mask", "texCoordZ", "fragmentSource"}), Names(fragment));
	EXPECT_EQ("FRAGMENT", fragment.texts[4]);
	// One line comes from the header and one from each of the two defines, which makes 3 lines
	// ahead of the source.
	EXPECT_EQ(3, Vyr::CountHeaderLines(Inputs(0)));
}

TEST(GLShaderText, TheMaskDefineFollowsTheVariantAndWireframeDrawsWhite)
{
	const struct
	{
		unsigned variant;
		const char* mask;
	} cases[] =
		{
			{0, "#define MASK_COUNT 0\n"},
			{1, "#define MASK_COUNT 1\n"},
			{2, "#define MASK_COUNT 2\n"},
			{3, "#define MASK_COUNT 3\n"},
			{4, "#define MASK_COUNT 0\n"},
		};
	// Variants 0 to 3 give their own number as the mask count, while variant 4, the wireframe one,
	// goes back to 0. Both stages must agree, since they are linked together.
	for (const auto& entry : cases)
	{
		EXPECT_EQ(entry.mask, Vyr::AssembleVertexShaderText(Inputs(entry.variant)).texts[2]) << entry.variant;
		EXPECT_EQ(entry.mask, Vyr::AssembleFragmentShaderText(Inputs(entry.variant)).texts[2]) << entry.variant;
	}
	// The wireframe variant drops the given fragment source and uses a fixed one that writes
	// white.
	EXPECT_EQ("void main(){gl_FragColor = vec4(1.0);}", Vyr::AssembleFragmentShaderText(Inputs(4)).texts[4]);
}

// Integer attributes are not allowed in GLSL ES 1.00: they are declared as floats and
// their Orvane names convert back.
TEST(GLShaderText, ExtensionAttributesAreDeclaredInIndexOrder)
{
	// The fourth value is the component count, so 1 gives float and 4 gives vec4. Of the
	// attributes whose second value is 0, index and cell are converted back to integers, but tint,
	// whose third value is 1, stays a float vector.
	auto list = MakeList(
		{
			{"uv2", 1, 0, 2, 0, 0},
			{"index", 0, 0, 1, 0, 0},
			{"tint", 0, 1, 4, 0, 0},
			{"cell", 0, 0, 3, 0, 0},
			{"w", 1, 0, 4, 0, 0},
		});
	// Looking up a name first leaves the names sorted, as the last check confirms; the
	// declarations must still come out in index order, with uv2 ahead of index.
	list->FindName("w");
	const GLShaderPieces vertex = Vyr::AssembleVertexShaderText(Inputs(0, list.get()));
	EXPECT_EQ((std::vector<std::string>{"header", "highpSupport", "mask", "texCoordZ", "extensionAttributes", "vertexSource"}), Names(vertex));
	EXPECT_EQ(
		"attribute vec2 a_uv2;\n"
		"attribute float a_index;\n"
		"attribute vec4 a_tint;\n"
		"attribute vec3 a_cell;\n"
		"attribute vec4 a_w;\n"
		"\n"
		"#define OrvaneUv2 a_uv2\n"
		"#define OrvaneIndex int(a_index)\n"
		"#define OrvaneTint a_tint\n"
		"#define OrvaneCell ivec3(a_cell)\n"
		"#define OrvaneW a_w\n",
		vertex.texts[4]);
	EXPECT_TRUE(list->AreNamesSorted());
}

TEST(GLShaderText, InstancedExtensionsDefineTheInstanceID)
{
	// The last value of 1 makes this attribute advance per instance, and that is enough to add the
	// instanceID piece.
	auto list = MakeList({{"offset", 1, 0, 2, 0, 1}});

	// Without a suffix there is no instance variable to read, so the defines fall back to the
	// constants 0 and 0. and the header stays unchanged.
	const GLShaderPieces without = Vyr::AssembleVertexShaderText(Inputs(0, list.get()));
	ASSERT_EQ(7u, without.texts.size());
	EXPECT_STREQ("instanceID", without.names[5]);
	EXPECT_EQ("\n#define OrvaneInstanceID 0\n\n#define OrvaneInstanceFloat 0.\n\n", without.texts[5]);
	EXPECT_EQ("HEADER\n", without.texts[0]);

	// A plain suffix is only appended to gl_InstanceID and needs no extension line in the header.
	const GLShaderPieces plain = Vyr::AssembleVertexShaderText(Inputs(0, list.get(), "ARB"));
	EXPECT_EQ("\n#define OrvaneInstanceID int(gl_InstanceIDARB)\n\n#define OrvaneInstanceFloat float(gl_InstanceIDARB)\n\n", plain.texts[5]);
	EXPECT_EQ("HEADER\n", plain.texts[0]);

	// A leading star asks for an #extension line and is left out of the variable name. The line
	// goes in after the first header line, because #version has to stay ahead of it.
	const GLShaderPieces extension = Vyr::AssembleVertexShaderText(Inputs(0, list.get(), "*EXT", "#version 100\nprecision lowp float;\n"));
	EXPECT_EQ("\n#define OrvaneInstanceID int(gl_InstanceIDEXT)\n\n#define OrvaneInstanceFloat float(gl_InstanceIDEXT)\n\n", extension.texts[5]);
	EXPECT_EQ("#version 100\n\n#extension GL_EXT_draw_instanced : enable\nprecision lowp float;\n", extension.texts[0]);
	// Only the vertex stage reads the instance ID, so the fragment header is left without the
	// extension line.
	EXPECT_EQ("#version 100\nprecision lowp float;\n", Vyr::AssembleFragmentShaderText(Inputs(0, list.get(), "*EXT", "#version 100\nprecision lowp float;\n")).texts[0]);

	// A header without a line end still ends its extension line.
	const GLShaderPieces oneLine = Vyr::AssembleVertexShaderText(Inputs(0, list.get(), "*EXT", "// one line"));
	EXPECT_EQ("// one line\n\n#extension GL_EXT_draw_instanced : enable\n", oneLine.texts[0]);

	// The phase attribute is not instanced itself; the list's instancedByID flag alone brings in
	// the seventh piece.
	auto byID = MakeList({{"phase", 1, 0, 1, 0, 0}}, true);
	EXPECT_EQ(7u, Vyr::AssembleVertexShaderText(Inputs(0, byID.get())).texts.size());
}

// GL programs over the test context.
class GLProgramTest : public ::testing::Test
{
protected:
	void SetUp() override { VYR_REQUIRE_GL_CONTEXT(); }

	void TearDown() override
	{
		// GL objects go first, then the program's link to them is cleared. Members are destroyed
		// in reverse order, so gpu goes before program, which would otherwise still point at it.
		gpu.Destroy();
		program.SetGPUResource(nullptr);
	}

	// All sources and the resource are set before Create and Bind, since Bind is where the
	// requested variant gets compiled. Extension lists, details and transforms must therefore be
	// on the resource before this is called.
	void Build(const char* vertex, const char* fragment, bool verbose, Vyr::Program::_Version version = Vyr::Program::kMaskCount0)
	{
		program.SetHeaderSource(Vyr::Program::HeaderForLanguage(Vyr::Program::kDefaultLanguage, Vyr::ProgramHeader()));
		program.SetVertexShaderSource(vertex);
		program.SetFragmentShaderSource(fragment);
		program.SetCompilerVerbose(verbose);
		program.SetShaderResource(&resource);
		gpu.Create(&program);
		gpu.Bind(version);
	}

	bool Linked(Vyr::Program::_Version version) const
	{
		// GL leaves the status untouched when the program name is not valid, so starting from 0
		// makes such a program count as not linked.
		GLint status = 0;
		glGetProgramiv(gpu.GetVersionData(version).fProgram, GL_LINK_STATUS, &status);
		return 0 != status;
	}

	Vyr::Program program{nullptr};
	Vyr::GLProgram gpu;
	Vyr::ShaderResource resource;
};

// Each extension attribute is used in an expression of its converted type: the int sum of
// OrvaneIndex and OrvaneCell.x would not compile if either were still a float, as GLSL ES 1.00 has
// no implicit conversions.
const char* kVertexWithExtensions =
	"attribute vec3 a_Position;\n"
	"uniform mat4 u_ViewProjectionMatrix;\n"
	"uniform float u_TotalTime;\n"
	"varying vec4 v_Color;\n"
	"void main()\n"
	"{\n"
	"	int cell = OrvaneIndex + OrvaneCell.x;\n"
	"	v_Color = OrvaneTint * float( cell ) + vec4( OrvaneUv2, OrvaneInstanceFloat, u_TotalTime );\n"
	"	gl_Position = u_ViewProjectionMatrix * vec4( a_Position.xy + OrvaneOffset, 0.0, 1.0 );\n"
	"}\n";

// Reading u_Pairs[2], the last element, keeps the whole array active; GL may report a shorter
// array when the top elements are unused.
const char* kFragment =
	"precision mediump float;\n"
	"varying vec4 v_Color;\n"
	"uniform vec4 u_Tint;\n"
	"uniform vec2 u_Pairs[3];\n"
	"uniform sampler2D u_FillSampler0;\n"
	"void main() { gl_FragColor = v_Color * u_Tint + vec4( u_Pairs[2], 0.0, 0.0 ) + texture2D( u_FillSampler0, vec2( 0.5 ) ); }\n";

TEST_F(GLProgramTest, ExtensionAttributesOfEveryKindCompileOnGLSLES100)
{
	auto list = MakeList(
		{
			{"uv2", 1, 0, 2, 0, 0},
			{"index", 0, 0, 1, 0, 0},
			{"tint", 0, 1, 4, 0, 0},
			{"cell", 0, 0, 3, 0, 0},
			{"offset", 1, 0, 2, 0, 1},
		});
	// The shared pointer takes over the list here, so the unique_ptr has to release it or it would
	// be deleted twice.
	resource.SetExtensionList(Vyr::SharedPtr<Vyr::FormatExtensionList>(list.release()));
	LogCapture log;
	Build(kVertexWithExtensions, kFragment, true, Vyr::Program::kMaskCount1);
	EXPECT_TRUE(Linked(Vyr::Program::kMaskCount1)) << (log.Lines().empty() ? "" : log.Lines()[0]);
	// Binding one variant does not build the others: the program for kMaskCount0 is still 0.
	EXPECT_EQ(0u, gpu.GetVersionData(Vyr::Program::kMaskCount0).fProgram);
	EXPECT_GE(gpu.GetUniformLocation(0, Vyr::Program::kMaskCount1), 0);
	EXPECT_GE(gpu.GetUniformLocation(4, Vyr::Program::kMaskCount1), 0);
	// Indices 8 and 5 have no active uniform in these sources, so they give -1, GL's own value for
	// a missing location.
	EXPECT_EQ(-1, gpu.GetUniformLocation(8, Vyr::Program::kMaskCount1));
	EXPECT_EQ(-1, gpu.GetUniformLocation(5, Vyr::Program::kMaskCount1));

	// The second variant is built on the same object. It links although its white fragment source
	// never reads v_Color, because a varying the fragment stage does not declare is allowed.
	gpu.Bind(Vyr::Program::kWireframe);
	EXPECT_TRUE(Linked(Vyr::Program::kWireframe));
}

TEST_F(GLProgramTest, AVerboseProgramReportsItsFailingKernel)
{
	LogCapture log;
	Build("void main() { gl_Position = undefinedThing; }\n", kFragment, true);
	// A verbose failure logs at least three entries in order: the stage that failed, the
	// compiler's own message and the line where the kernel starts.
	ASSERT_GE(log.Lines().size(), 3u);
	EXPECT_NE(std::string::npos, log.Lines()[0].find("ERROR: An error occurred in the vertex kernel."));
	EXPECT_NE(std::string::npos, log.Lines()[1].find("undefinedThing"));
	// The two defines for high precision and mask count stand between header and kernel. The
	// default header has 8 lines, so the reported start is 10.
	const int start = Vyr::Program::CountLines(program.GetHeaderSource()) + 2;
	EXPECT_NE(std::string::npos, log.Lines()[2].find("Kernel starts at line number (" + std::to_string(start) + ")"));
	EXPECT_FALSE(Linked(Vyr::Program::kMaskCount0));
}

TEST_F(GLProgramTest, AQuietProgramReportsOnlyTheLinkFailure)
{
	LogCapture log;
	Build("void main() { gl_Position = undefinedThing; }\n", kFragment, false);
	// The compile error itself is not logged here; the one entry tells the script author how to
	// switch the details on.
	ASSERT_EQ(1u, log.Lines().size());
	EXPECT_NE(std::string::npos, log.Lines()[0].find("ERROR: A shader failed to compile. To see errors, add the following to the top of your main.lua:\n\tdisplay.setDefault( 'isShaderCompilerVerbose', true )\n"));
	EXPECT_EQ(-1, gpu.GetUniformLocation(0, Vyr::Program::kMaskCount0));
}

TEST_F(GLProgramTest, NamedUniformsAreFoundOncePerVariant)
{
	const char* vertex =
		"attribute vec3 a_Position;\n"
		"uniform mat4 u_ViewProjectionMatrix;\n"
		"varying vec4 v_Color;\n"
		"void main() { v_Color = vec4( 1.0 ); gl_Position = u_ViewProjectionMatrix * vec4( a_Position, 1.0 ); }\n";
	Build(vertex, kFragment, false);
	Vyr::GLExtraUniforms extra;
	LogCapture log;
	GLint count = 0;
	GLenum type = 0;
	// A lookup before the cache is filled fails with a log message, so GetExtraUniformsInfo has to
	// run first for the variant in use.
	EXPECT_EQ(-1, extra.Find("u_Tint", count, type));
	EXPECT_TRUE(log.Contains("Extra uniforms cache not yet initialized"));

	gpu.GetExtraUniformsInfo(Vyr::Program::kMaskCount0, extra);
	const GLint tint = extra.Find("u_Tint", count, type);
	EXPECT_GE(tint, 0);
	EXPECT_EQ(1, count);
	EXPECT_EQ((GLenum)GL_FLOAT_VEC4, type);
	// Clearing the count shows that a repeated lookup writes it again and does not just return the
	// location.
	count = 0;
	EXPECT_EQ(tint, extra.Find("u_Tint", count, type));
	EXPECT_EQ(1, count);

	// GL lists an array under the name u_Pairs[0], yet the plain name must find it, with the
	// element count of 3.
	EXPECT_GE(extra.Find("u_Pairs", count, type), 0);
	EXPECT_EQ(3, count);
	EXPECT_EQ((GLenum)GL_FLOAT_VEC2, type);

	// This uniform is active in the linked program but is still refused, since built-in ones are
	// not to be set by name. The next two fail for other reasons: no such uniform, and a sampler
	// type that is not supported.
	EXPECT_EQ(-1, extra.Find("u_ViewProjectionMatrix", count, type));
	EXPECT_TRUE(log.Contains("WARNING: `u_ViewProjectionMatrix` is a built-in uniform"));
	EXPECT_EQ(-1, extra.Find("u_Missing", count, type));
	EXPECT_TRUE(log.Contains("WARNING: uniform `u_Missing` not found in effect"));
	EXPECT_EQ(-1, extra.Find("u_FillSampler0", count, type));
	EXPECT_TRUE(log.Contains("Location of uniform `u_FillSampler0` found, but type unsupported"));
}

// A transform that records what it was given and paints the fragment green.
struct TransformLog
{
	std::vector<std::string> stages;
	std::vector<std::vector<std::string>> names;
	std::vector<std::string> details;
	std::vector<void*> workspaces;
	void* userData = nullptr;
	int finishes = 0;
	int destroys = 0;
	// The returned array has to outlive BeginTransform, so it is kept here and not in a local
	// variable.
	std::vector<const char*> replacement;
};
TransformLog sTransform;

// Returning null leaves the stage's pieces as they are; otherwise the result is an array with as
// many sources as were passed in.
const char** BeginTransform(const OrvaneShellTransformParams* params, void* workspace, void*)
{
	sTransform.stages.push_back(params->stage);
	sTransform.names.emplace_back(params->names, params->names + params->count);
	for (uint32_t i = 0; i < params->detailCount; i++)
	{
		sTransform.details.push_back(std::string(params->details[i].name) + "=" + params->details[i].value);
	}
	sTransform.workspaces.push_back(workspace);
	sTransform.userData = params->userData;
	if (0 != strcmp("fragment", params->stage))
	{
		return nullptr;
	}
	// All pieces are taken over and only the last, the fragment source, is exchanged, so the piece
	// count stays the same.
	sTransform.replacement.assign(params->sources, params->sources + params->count);
	sTransform.replacement.back() = "precision mediump float;\nvoid main() { gl_FragColor = vec4( 0.0, 1.0, 0.0, 1.0 ); }\n";
	return sTransform.replacement.data();
}

void FinishTransform(void*, void*)
{
	++sTransform.finishes;
}
void DestroyProgram(void*)
{
	++sTransform.destroys;
}

TEST_F(GLProgramTest, AShellTransformRewritesThePiecesBeforeCompiling)
{
	// The record is static and would otherwise carry over entries from an earlier run.
	sTransform = TransformLog();
	int userData = 0;
	const OrvaneShellTransform transform = {48, 16, 0, &BeginTransform, &FinishTransform, &DestroyProgram, &userData};
	resource.SetShellTransform(&transform);
	resource.AddDetail("flavor", "green");
	// The fragment text cannot compile, so a successful link proves that the replacement was used.
	Build("attribute vec3 a_Position;\nvoid main() { gl_Position = vec4( a_Position, 1.0 ); }\n", "not glsl at all", true);
	EXPECT_TRUE(Linked(Vyr::Program::kMaskCount0));
	EXPECT_EQ((std::vector<std::string>{"vertex", "fragment"}), sTransform.stages);
	EXPECT_EQ((std::vector<std::string>{"header", "highpSupport", "mask", "texCoordZ", "fragmentSource"}), sTransform.names[1]);
	// The details are handed over once per stage, so the single detail is recorded twice.
	EXPECT_EQ((std::vector<std::string>{"flavor=green", "flavor=green"}), sTransform.details);
	ASSERT_EQ(2u, sTransform.workspaces.size());
	EXPECT_NE(nullptr, sTransform.workspaces[0]);
	// Both stages get the same workspace, so a transform can carry data from the vertex stage to
	// the fragment stage.
	EXPECT_EQ(sTransform.workspaces[0], sTransform.workspaces[1]);
	EXPECT_EQ(&userData, sTransform.userData);
	EXPECT_EQ(2, sTransform.finishes);
	gpu.Destroy();
	// Finish runs once per stage, but this callback once per program. TearDown calls Destroy again
	// afterwards, so a second call has to be harmless.
	EXPECT_EQ(1, sTransform.destroys);
}

} // namespace
