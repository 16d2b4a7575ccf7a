// The exported interface's reach into effects: details, raw draws and the program
// variant of a draw, with the handles effect callbacks receive.

#include "GLRendererFixture.h"

#include "Renderer/Vyr_HandleScope.h"
#include "orvane/OrvaneRenderer.h"
#include "Renderer/Vyr_RendererHandleKinds.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderHandles.h"
#include "Renderer/Vyr_ShaderResource.h"

namespace GLTest
{
namespace
{

// Native objects are wrapped as handles tagged with a kind, the way effect callbacks receive them,
// and passed to the exported shader functions. A HandleScope does the encoding, so it has to be
// alive while its handles are used. Bad handles give a failure value, -1 for the version query and
// 0 for the others. Two tests need no drawing, while the raw draw runs inside a fixture frame and
// is checked by its pixel.
TEST(OrvaneRendererShader, TheVersionIsTheVariantADrawWillUse)
{
	Vyr::GLRenderer renderer(nullptr);
	Vyr::RenderData data;
	Vyr::HandleScope scope;
	void* rendererHandle = scope.Encode(&renderer, &Vyr::RendererHandleKind());
	void* dataHandle = scope.Encode(&data, &Vyr::ShaderRenderDataHandleKind());
	EXPECT_EQ(-1, OrvaneShaderGetVersion(nullptr, rendererHandle));
	// Both handles are valid here but in swapped positions; the kind given at encoding is what
	// lets the call refuse them.
	EXPECT_EQ(-1, OrvaneShaderGetVersion(rendererHandle, dataHandle));
	EXPECT_EQ(renderer.GetVersionCode(false), OrvaneShaderGetVersion(dataHandle, rendererHandle));
	// Once wireframe is on, the query reports the wireframe variant in place of the renderer's
	// ordinary version code.
	renderer.SetWireframeEnabled(true);
	EXPECT_EQ((int)Vyr::Program::kWireframe, OrvaneShaderGetVersion(dataHandle, rendererHandle));
}

TEST(OrvaneRendererShader, EffectDetailsAreReadInDefinitionOrder)
{
	Vyr::SharedPtr<Vyr::ShaderResource> resource(new Vyr::ShaderResource());
	resource->AddDetail("style", "soft");
	resource->AddDetail("speed", "2");
	Vyr::Shader shader(nullptr, resource, nullptr);
	// A shader can exist without a resource; asking it for a detail gives 0, as an index out of
	// range does.
	Vyr::Shader orphan(nullptr, Vyr::SharedPtr<Vyr::ShaderResource>(), nullptr);
	Vyr::HandleScope scope;
	void* handle = scope.Encode(&shader, &Vyr::ShaderHandleKind());
	void* orphanHandle = scope.Encode(&orphan, &Vyr::ShaderHandleKind());

	OrvaneEffectDetail detail = {nullptr, nullptr};
	// Index 1 is the second detail added, so \"speed\" here and \"style\" at 0 show that the order
	// is that of insertion, not of the alphabet.
	EXPECT_EQ(1, OrvaneShaderGetEffectDetail(handle, 1, &detail));
	EXPECT_STREQ("speed", detail.name);
	EXPECT_STREQ("2", detail.value);
	EXPECT_EQ(1, OrvaneShaderGetEffectDetail(handle, 0, &detail));
	EXPECT_STREQ("style", detail.name);
	EXPECT_EQ(0, OrvaneShaderGetEffectDetail(handle, 2, &detail));
	EXPECT_EQ(0, OrvaneShaderGetEffectDetail(handle, -1, &detail));
	EXPECT_EQ(0, OrvaneShaderGetEffectDetail(orphanHandle, 0, &detail));
	EXPECT_EQ(0, OrvaneShaderGetEffectDetail(nullptr, 0, &detail));
	EXPECT_EQ(0, OrvaneShaderRawDraw(handle, nullptr, nullptr));
}

TEST_F(GLRendererTest, ARawDrawInsertsTheRenderDataThroughTheShader)
{
	Vyr::SharedPtr<Vyr::ShaderResource> resource(new Vyr::ShaderResource());
	Vyr::Shader shader(nullptr, resource, nullptr);
	Vyr::RenderData& data = Data(Quad(0, 0, 16, 16, {0, 0, 255, 255}), ColorProgram());
	// Starting at -1 tells a callback that never ran from a draw that was refused with 0.
	int answer = -1;
	Frame([&]
		{
		// The scope is opened within the frame callback, so the handles last until the draw call
		// has returned.
		Vyr::HandleScope scope;
		answer = OrvaneShaderRawDraw( scope.Encode( &shader, &Vyr::ShaderHandleKind() ),
			scope.Encode( &data, &Vyr::ShaderRenderDataHandleKind() ), scope.Encode( renderer.get(), &Vyr::RendererHandleKind() ) ); });
	EXPECT_EQ(1, answer);
	EXPECT_TRUE(Near({0, 0, 255, 255}, Pixel(8, 8)));
}

} // namespace
} // namespace GLTest
