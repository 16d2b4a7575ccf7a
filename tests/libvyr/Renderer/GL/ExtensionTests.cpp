// Vertex-format extensions through the whole road: per-vertex values after each vertex
// and per-instance values of instanced draws reach the shader's extension attributes.

#include "GLRendererFixture.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/GL/Vyr_GLGeometry.h"
#include "Renderer/Vyr_ShaderResource.h"

namespace GLTest
{
namespace
{

// Puts the extension value into the red channel so that a pixel can be read back as the
// attribute's value. The source uses OrvaneShade without declaring it; the attribute named shade
// has to supply it.
const char* kShadeVertexSource =
	"attribute vec3 a_Position;\n"
	"uniform mat4 u_ViewProjectionMatrix;\n"
	"varying vec4 v_ColorScale;\n"
	"void main()\n"
	"{\n"
	"	v_ColorScale = vec4( OrvaneShade, 0.0, 0.0, 1.0 );\n"
	"	gl_Position = u_ViewProjectionMatrix * vec4( a_Position.xy, 0.0, 1.0 );\n"
	"}\n";

// Makes two per-instance inputs visible: the offset moves the shape, and the instance number sets
// blue in steps of a quarter, so instances 0, 1 and 2 read 0, 64 and 128.
const char* kOffsetVertexSource =
	"attribute vec3 a_Position;\n"
	"uniform mat4 u_ViewProjectionMatrix;\n"
	"varying vec4 v_ColorScale;\n"
	"void main()\n"
	"{\n"
	"	v_ColorScale = vec4( 0.0, 1.0, OrvaneInstanceFloat * 0.25, 1.0 );\n"
	"	gl_Position = u_ViewProjectionMatrix * vec4( a_Position.xy + OrvaneOffset, 0.0, 1.0 );\n"
	"}\n";

class GLExtensionTest : public GLRendererTest
{
protected:
	void TearDown() override
	{
		// Programs hold raw pointers to the resources, so the base class tears down first and the
		// resources are released afterwards.
		GLRendererTest::TearDown();
		resources.clear();
	}

	// Builds a list around a single attribute and hands its ownership to the returned shared
	// pointer. The definition lives on the stack and is needed just for the Build call.
	Vyr::SharedPtr<Vyr::FormatExtensionList> MakeList(const OrvaneVertexExtensionAttribute& attribute)
	{
		const OrvaneVertexExtension definition = {24, 0, 1, &attribute};
		Vyr::FormatExtensionList* list = new Vyr::FormatExtensionList();
		list->Build(nullptr, &definition);
		return Vyr::SharedPtr<Vyr::FormatExtensionList>(list);
	}

	Vyr::Program* ExtensionProgram(const char* vertex, const Vyr::SharedPtr<Vyr::FormatExtensionList>& list)
	{
		Vyr::Program* program = MakeProgram(vertex, StockFragmentSource(false), true);
		// The vector owns the resource and the program gets a bare pointer. Each resource has its
		// own heap allocation, so that pointer survives the vector growing.
		resources.push_back(std::make_unique<Vyr::ShaderResource>());
		resources.back()->SetExtensionList(list);
		program->SetShaderResource(resources.back().get());
		return program;
	}

	std::vector<std::unique_ptr<Vyr::ShaderResource>> resources;
};

TEST_F(GLExtensionTest, PerVertexValuesFollowEachVertex)
{
	const auto list = MakeList({"shade", 1, 0, 1, 0, 0});
	Vyr::Program* program = ExtensionProgram(kShadeVertexSource, list);
	Frame([&]
		{
		for ( int quad = 0; quad < 2; quad++ )
		{
			Vyr::Geometry* geometry = Quad( 32.f * quad, 0, 32.f * quad + 16, 16 );
			Vyr::Geometry::ExtensionBlock* block = geometry->EnsureExtension();
			// The list comes first because it defines the layout, then the storage is sized for
			// four vertices, and the values are written last.
			block->SetExtensionList( list );
			block->UpdateData( false, 4 );
			for ( int i = 0; i < 4; i++ )
			{
				const float shade = 0 == quad ? 1.f : 0.5f;
				memcpy( (void*)&block->fVertexData[i], &shade, sizeof( shade ) );
			}
			renderer->Insert( &Data( geometry, program ) );
		} });
	EXPECT_TRUE(Near({255, 0, 0, 255}, Pixel(8, 8)));
	// A shade of 0.5 scales to 127.5, hence 128. The two quads differ just in their extension
	// values, so a value read from the wrong vertices would show.
	EXPECT_TRUE(Near({128, 0, 0, 255}, Pixel(40, 8)));
}

// Client-side vertices and vertices stored on the GPU take the same instances.
TEST_F(GLExtensionTest, InstancesTakeTheirOwnValues)
{
	if (!Vyr::GLGeometry::SupportsInstancing() || !Vyr::GLGeometry::SupportsDivisors())
	{
		GTEST_SKIP() << "the context has no instanced arrays";
	}
	// The final 1 makes the value advance once per instance, where the 0 in the shade attribute
	// makes it advance per vertex. The 2 gives it an x and a y.
	const auto list = MakeList({"offset", 1, 0, 2, 0, 1});
	Vyr::Program* program = ExtensionProgram(kOffsetVertexSource, list);
	for (bool storedOnGPU : {false, true})
	{
		Vyr::Geometry* geometry = MakeGeometry(Vyr::Geometry::kTriangleStrip, {{0, 0, 0, 0}, {0, 8, 0, 1}, {8, 0, 1, 0}, {8, 8, 1, 1}}, {255, 255, 255, 255}, storedOnGPU);
		Vyr::Geometry::ExtensionBlock* block = geometry->EnsureExtension();
		block->SetExtensionList(list);
		const float offsets[] = {0, 0, 20, 0, 40, 10};
		// One per-instance attribute makes one group, and its array exists once the list is set.
		// The test must stop if it is missing, because the next line dereferences it.
		ASSERT_EQ(1, block->fInstanceData.Length());
		block->fInstanceData[0]->Expand(sizeof(offsets));
		memcpy(block->fInstanceData[0]->WriteAccess(), offsets, sizeof(offsets));
		// The count is set separately from the data: three instances with two floats each, 24
		// bytes in all.
		block->fInstanceCount = 3;

		Frame([&]
			{
			renderer->Insert( &Data( geometry, program ) );
			// A plain draw after the instanced one draws once, with no extension arrays left on.
			renderer->Insert( &Data( Quad( 0, 40, 8, 48, { 255, 0, 0, 255 } ), ColorProgram() ) ); });
		const char* label = storedOnGPU ? "stored on the GPU" : "client vertices";
		EXPECT_TRUE(Near({0, 255, 0, 255}, Pixel(4, 4))) << label;
		EXPECT_TRUE(Near({0, 255, 64, 255}, Pixel(24, 4))) << label;
		// Instance 2 is moved by (40, 10) and covers x 40 to 48 and y 10 to 18. The next check
		// finds (44, 4) black, which shows that the y offset was applied too.
		EXPECT_TRUE(Near({0, 255, 128, 255}, Pixel(44, 14))) << label;
		EXPECT_TRUE(Near({0, 0, 0, 255}, Pixel(44, 4))) << label;
		EXPECT_TRUE(Near({255, 0, 0, 255}, Pixel(4, 44))) << label;
		// If the plain quad were still drawn with the instance offsets, its second copy would
		// start at x 20 and cover this pixel.
		EXPECT_TRUE(Near({0, 0, 0, 255}, Pixel(24, 44))) << label;
	}
}

} // namespace
} // namespace GLTest
