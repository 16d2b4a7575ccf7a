// Replayed frames read back: clears, each primitive mode, textures, masks and
// stored geometry.

#include "GLRendererFixture.h"

#include "Renderer/GL/Vyr_GLCommandBuffer.h"

#include "Renderer/Vyr_Uniform.h"

namespace GLTest
{
namespace
{

using Vyr::Geometry;

TEST_F(GLRendererTest, AClearFillsTheFrame)
{
	// Nothing is drawn, and opposite corners are read to show that the clear reaches the whole
	// surface.
	Frame([] {}, {0, 128, 255, 255});
	EXPECT_TRUE(Near({0, 128, 255, 255}, Pixel(0, 0)));
	EXPECT_TRUE(Near({0, 128, 255, 255}, Pixel(kWidth - 1, kHeight - 1)));
}

TEST_F(GLRendererTest, EachPrimitiveModeDrawsItsShape)
{
	const Color red = {255, 0, 0, 255};
	struct Case
	{
		const char* name;
		Geometry::_Mode mode;
		std::vector<std::array<float, 4>> points;
		bool storedOnGPU;
		std::vector<uint16_t> indices;
		// One pixel the shape must cover and one it must leave at the clear colour.
		int insideX, insideY, outsideX, outsideY;
	};
	// The probes are chosen to tell shapes apart. The plain triangle's long side is x + y = 48, so
	// (36, 36) is outside it though within its bounding box. For the indexed case the same pixel
	// lies in the second triangle, so both have to be drawn. Line ends sit at .5, on pixel
	// centres, and the loop's middle must stay empty.
	const std::vector<Case> cases =
		{
			{"strip", Geometry::kTriangleStrip, {{8, 8, 0, 0}, {8, 40, 0, 0}, {40, 8, 0, 0}, {40, 40, 0, 0}}, false, {}, 24, 24, 50, 50},
			{"fan", Geometry::kTriangleFan, {{8, 8, 0, 0}, {40, 8, 0, 0}, {40, 40, 0, 0}, {8, 40, 0, 0}}, false, {}, 24, 24, 50, 50},
			{"triangles", Geometry::kTriangles, {{8, 8, 0, 0}, {40, 8, 0, 0}, {8, 40, 0, 0}}, false, {}, 12, 12, 36, 36},
			{"indexed on the GPU", Geometry::kIndexedTriangles, {{8, 8, 0, 0}, {40, 8, 0, 0}, {8, 40, 0, 0}, {40, 40, 0, 0}}, true, {0, 1, 2, 1, 3, 2}, 36, 36, 50, 50},
			{"strip on the GPU", Geometry::kTriangleStrip, {{8, 8, 0, 0}, {8, 40, 0, 0}, {40, 8, 0, 0}, {40, 40, 0, 0}}, true, {}, 24, 24, 50, 50},
			{"line loop", Geometry::kLineLoop, {{10.5f, 10.5f, 0, 0}, {50.5f, 10.5f, 0, 0}, {50.5f, 50.5f, 0, 0}, {10.5f, 50.5f, 0, 0}}, false, {}, 30, 10, 30, 30},
			{"lines", Geometry::kLines, {{4.5f, 20.5f, 0, 0}, {60.5f, 20.5f, 0, 0}}, false, {}, 30, 20, 30, 24},
		};
	for (const Case& entry : cases)
	{
		Geometry* geometry = MakeGeometry(entry.mode, entry.points, red, entry.storedOnGPU, entry.indices);
		// Each case gets a frame of its own, so the clear removes the previous shape.
		Frame([&]
			{ renderer->Insert(&Data(geometry, ColorProgram())); });
		EXPECT_TRUE(Near(red, Pixel(entry.insideX, entry.insideY))) << entry.name;
		EXPECT_TRUE(Near({0, 0, 0, 255}, Pixel(entry.outsideX, entry.outsideY))) << entry.name;
	}
}

TEST_F(GLRendererTest, BatchedDrawsKeepTheirOwnPlaces)
{
	Frame([&]
		{
		renderer->Insert( &Data( Quad( 0, 0, 16, 16, { 255, 0, 0, 255 } ), ColorProgram() ) );
		renderer->Insert( &Data( Quad( 32, 32, 48, 48, { 0, 255, 0, 255 } ), ColorProgram() ) ); });
	EXPECT_TRUE(Near({255, 0, 0, 255}, Pixel(8, 8)));
	EXPECT_TRUE(Near({0, 255, 0, 255}, Pixel(40, 40)));
	// The gap between the quads: triangles running on from one strip into the next would cover
	// this pixel.
	EXPECT_TRUE(Near({0, 0, 0, 255}, Pixel(24, 24)));
}

// A batch longer than a flushed part (4,096 pictures) reads back the same drawn in parts as
// in one draw, later pictures still over earlier ones.
TEST_F(GLRendererTest, ALongBatchDrawnInFlushedPartsLooksTheSame)
{
	// The 64 by 64 surface has 4,096 cells, so pictures from 4,096 on start again at the bottom
	// row. The remaining 1,904 cover rows 0 to 28 and 48 cells of row 29 a second time.
	const int count = 6000;
	std::vector<Geometry*> quads;
	for (int k = 0; k < count; k++)
	{
		const float x = float(k % kWidth);
		const float y = float((k / kWidth) % kHeight);
		// Red steps by 7 and wraps at 256 (k = 37 gives 259, stored as 3), so neighbours differ
		// and a misplaced picture shows. Blue tells the first 4,096 pictures from the later ones.
		quads.push_back(Quad(x, y, x + 1, y + 1, {(unsigned char)(k * 7), (unsigned char)(k / 16), (unsigned char)(k < 4096 ? 0 : 255), 255}));
	}
	auto draw = [&]
	{
		Frame([&]
			{
				for (Geometry* quad : quads)
				{
					renderer->Insert(&Data(quad, ColorProgram()));
				} });
		return Host()->ReadPixels(0, 0, kWidth, kHeight);
	};
	// The setting is static and outlives this test, so the old value is put back once both frames
	// are drawn.
	const bool saved = Vyr::GLCommandBuffer::FlushesLongDraws();
	Vyr::GLCommandBuffer::SetFlushesLongDraws(false);
	const std::vector<unsigned char> whole = draw();
	Vyr::GLCommandBuffer::SetFlushesLongDraws(true);
	const std::vector<unsigned char> parts = draw();
	Vyr::GLCommandBuffer::SetFlushesLongDraws(saved);
	// The same geometry was recorded both times, so all 16,384 bytes must agree, with no
	// tolerance.
	EXPECT_TRUE(whole == parts);
	// The first row was drawn again by pictures past the first part.
	EXPECT_EQ(Pixel(0, 0)[2], 255);
	// The top row belongs to pictures 4,032 to 4,095 alone, so its blue stays 0.
	EXPECT_EQ(Pixel(0, kHeight - 1)[2], 0);
}

TEST_F(GLRendererTest, BatchedMeshesFansAndQuadsShareOneIndexedDraw)
{
	const Color red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
	Geometry* fan = MakeGeometry(Geometry::kTriangleFan, {{0, 0, 0, 0}, {16, 0, 0, 0}, {16, 16, 0, 0}, {0, 16, 0, 0}}, red);
	// These indices count from the mesh's own first vertex. In a batch that already holds the fan
	// they have to be moved on by the vertices before them, or the mesh would pick up the fan's
	// corners.
	Geometry* mesh = MakeGeometry(Geometry::kIndexedTriangles, {{32, 0, 0, 0}, {48, 0, 0, 0}, {32, 16, 0, 0}, {48, 16, 0, 0}}, green, false, {0, 1, 2, 1, 3, 2});
	Geometry* quad = Quad(0, 32, 16, 48, blue);
	Frame([&]
		{
		renderer->Insert( &Data( fan, ColorProgram() ) );
		renderer->Insert( &Data( mesh, ColorProgram() ) );
		renderer->Insert( &Data( quad, ColorProgram() ) ); });
	EXPECT_TRUE(Near(red, Pixel(12, 4)));
	// (44, 12) lies in the mesh's second triangle, the one made from indices 1, 3, 2.
	EXPECT_TRUE(Near(green, Pixel(44, 12)));
	EXPECT_TRUE(Near(blue, Pixel(4, 44)));
	EXPECT_TRUE(Near({0, 0, 0, 255}, Pixel(24, 24)));
}

TEST_F(GLRendererTest, QuadsPastTheSixteenBitIndicesDrawInTheirPlaces)
{
	// Off-screen lines put the quads after 70,000 vertices of one batch; with 16-bit indices
	// 16,383 quads leave a draw too few for a strip of six, which counts from a vertex format
	// of its own. With 32-bit ones the quads and the strip are one draw.
	std::vector<std::array<float, 4>> offScreen(70000, {-10.f, -10.f, 0.f, 0.f});
	Geometry* lines = MakeGeometry(Geometry::kLines, offScreen, {255, 255, 255, 255});
	// 16,383 of these take 65,532 vertices, which leaves 4 of the 65,536 that 16-bit indices can
	// reach.
	Geometry* many = Quad(0, 0, 8, 8, {255, 0, 0, 255});
	Geometry* last = MakeGeometry(Geometry::kTriangleStrip, {{16, 16, 0, 0}, {16, 24, 0, 0}, {20, 16, 0, 0}, {20, 24, 0, 0}, {24, 16, 0, 0}, {24, 24, 0, 0}}, {0, 255, 0, 255});
	Geometry* after = Quad(40, 40, 48, 48, {0, 0, 255, 255});
	// The draw call count checked below comes from these statistics.
	renderer->SetStatisticsEnabled(true);
	for (bool wide : {false, true})
	{
		// The renderer takes up the switch in Initialize, so the switch can go back to true right
		// after. A failed check further down then cannot leave it changed for other tests.
		Vyr::GLCommandBuffer::SetUsesWideIndices(wide);
		renderer->Initialize();
		Vyr::GLCommandBuffer::SetUsesWideIndices(true);
		// Pools alternate between frames: the third frame refills the first one's grown batch.
		for (int frame = 0; frame < 3; frame++)
		{
			Frame([&]
				{
				renderer->Insert( &Data( lines, ColorProgram() ) );
				for ( int i = 0; i < 16383; i++ )
				{
					// Each insert has a render record of its own over the one shared quad. The
					// records pile up until TearDown, 16,386 per frame.
					renderer->Insert( &Data( many, ColorProgram() ) );
				}
				renderer->Insert( &Data( last, ColorProgram() ) );
				renderer->Insert( &Data( after, ColorProgram() ) ); });
			const std::string at = std::string(wide ? "32" : "16") + "-bit, frame " + std::to_string(frame);
			// With 32-bit indices the lines are one draw and everything after them another. With
			// 16-bit ones the strip and the last quad need a third.
			EXPECT_EQ(renderer->GetFrameStatistics().fDrawCallCount, wide ? 2u : 3u) << at;
			EXPECT_TRUE(Near({255, 0, 0, 255}, Pixel(4, 4))) << at;
			// (18, 20) and (22, 20) fall in the left and right halves of the six-vertex strip, so
			// a strip cut short would show.
			EXPECT_TRUE(Near({0, 255, 0, 255}, Pixel(18, 20))) << at;
			EXPECT_TRUE(Near({0, 255, 0, 255}, Pixel(22, 20))) << at;
			EXPECT_TRUE(Near({0, 0, 255, 255}, Pixel(44, 44))) << at;
			EXPECT_TRUE(Near({0, 0, 0, 255}, Pixel(30, 30))) << at;
		}
	}
}

// Pictures' vertices (q 1, no z, no user data) go into compact batches; a draw with user
// data takes a full batch, and geometry on the GPU draws between them: every quad comes out
// as it does with full batches only, its user data and q read by the vertex shader.
TEST_F(GLRendererTest, CompactBatchesDrawWhatFullBatchesDraw)
{
	// The shader turns the fields a compact vertex may leave out into colour: user data adds to
	// red and green, 1 - q to blue, and z to alpha. With q at 1 and the rest at 0 the vertex
	// colour comes out unchanged; a q wrongly read as 0 would add full blue.
	Vyr::Program* reads = MakeProgram(
		"attribute vec3 a_Position;\n"
		"attribute vec3 a_TexCoord;\n"
		"attribute vec4 a_ColorScale;\n"
		"attribute vec4 a_UserData;\n"
		"uniform mat4 u_ViewProjectionMatrix;\n"
		"varying vec2 v_TexCoord;\n"
		"varying vec4 v_ColorScale;\n"
		"void main()\n"
		"{\n"
		"	v_TexCoord = a_TexCoord.xy;\n"
		"	v_ColorScale = a_ColorScale + vec4( a_UserData.x, a_UserData.y, 1.0 - a_TexCoord.z, a_Position.z );\n"
		"	gl_Position = u_ViewProjectionMatrix * vec4( a_Position.xy, 0.0, 1.0 );\n"
		"}\n",
		StockFragmentSource(false));
	auto picture = [&](float x, float y, const Color& color, float userX = 0.f, float userY = 0.f)
	{
		Geometry* quad = Quad(x, y, x + 8, y + 8, color);
		for (unsigned i = 0; i < 4; i++)
		{
			Geometry::Vertex& vertex = quad->GetVertexData()[i];
			// Set here because the texture coordinates from Quad are just u and v, and the shader
			// above adds blue for any q below 1.
			vertex.q = 1.f;
			vertex.ux = userX;
			vertex.uy = userY;
		}
		return quad;
	};
	// The compact batch goes on after the geometry on the GPU, until the draw with user data.
	const std::vector<Geometry*> first = {picture(0, 0, {255, 0, 0, 255}), picture(16, 0, {0, 0, 255, 255})};
	Geometry* stored = MakeGeometry(Geometry::kTriangleStrip, {{0, 16, 0, 0}, {0, 24, 0, 0}, {8, 16, 0, 0}, {8, 24, 0, 0}}, {0, 255, 0, 255}, true);
	// In order: a plain quad, two black ones whose user data turns them green and then red, and a
	// plain one that follows them in the full batch.
	const std::vector<Geometry*> second = {picture(48, 0, {255, 0, 0, 255}), picture(32, 0, {0, 0, 0, 255}, 0.f, 1.f), picture(16, 16, {0, 0, 0, 255}, 1.f), picture(32, 16, {0, 0, 255, 255})};
	auto draw = [&]
	{
		Frame([&]
			{
				for (Geometry* quad : first)
				{
					renderer->Insert(&Data(quad, reads));
				}
				renderer->Insert(&Data(stored, ColorProgram()));
				for (Geometry* quad : second)
				{
					renderer->Insert(&Data(quad, reads));
				} });
		return Host()->ReadPixels(0, 0, kWidth, kHeight);
	};
	// The pixel checks that follow read this same frame, as nothing is drawn until the second
	// call.
	const std::vector<unsigned char> compact = draw();
	EXPECT_TRUE(Near({255, 0, 0, 255}, Pixel(4, 4)));
	EXPECT_TRUE(Near({0, 0, 255, 255}, Pixel(20, 4)));
	EXPECT_TRUE(Near({0, 255, 0, 255}, Pixel(4, 20))) << "geometry on the GPU";
	EXPECT_TRUE(Near({255, 0, 0, 255}, Pixel(52, 4))) << "the compact batch after it";
	EXPECT_TRUE(Near({0, 255, 0, 255}, Pixel(36, 4))) << "user data after a compact batch";
	EXPECT_TRUE(Near({255, 0, 0, 255}, Pixel(20, 20)));
	EXPECT_TRUE(Near({0, 0, 255, 255}, Pixel(36, 20))) << "a plain quad in the full batch";

	// As with wide indices, the switch matters while Initialize runs and is put back at once. The
	// same geometry is then drawn again with full vertices as the reference.
	Vyr::GLCommandBuffer::SetUsesCompactVertices(false);
	renderer->Initialize();
	Vyr::GLCommandBuffer::SetUsesCompactVertices(true);
	EXPECT_TRUE(compact == draw());
}

TEST_F(GLRendererTest, StoredGeometryRedrawsAfterAnUpdate)
{
	Geometry* geometry = MakeGeometry(Geometry::kTriangleStrip, {{0, 0, 0, 0}, {0, 16, 0, 0}, {16, 0, 0, 0}, {16, 16, 0, 0}}, {0, 0, 255, 255}, true);
	Frame([&]
		{ renderer->Insert(&Data(geometry, ColorProgram())); });
	EXPECT_TRUE(Near({0, 0, 255, 255}, Pixel(8, 8)));

	for (unsigned i = 0; i < 4; i++)
	{
		geometry->GetVertexData()[i].x += 32.f;
	}
	// The vertices were edited in place, so the geometry has to be told before the next frame that
	// its stored copy is out of date.
	geometry->Invalidate();
	Frame([&]
		{ renderer->Insert(&Data(geometry, ColorProgram())); });
	// The old place must be empty as well: a stale buffer would still draw here.
	EXPECT_TRUE(Near({0, 0, 0, 255}, Pixel(8, 8)));
	EXPECT_TRUE(Near({0, 0, 255, 255}, Pixel(40, 8)));
}

TEST_F(GLRendererTest, StoredGeometryThatGrowsGetsBuffersForAllItsVertices)
{
	Geometry* geometry = MakeGeometry(Geometry::kTriangles, {{0, 0, 0, 0}, {16, 0, 0, 0}, {0, 16, 0, 0}}, {0, 255, 0, 255}, true);
	Frame([&]
		{ renderer->Insert(&Data(geometry, ColorProgram())); });
	EXPECT_TRUE(Near({0, 255, 0, 255}, Pixel(4, 4)));

	// The existing vertices have to survive the resize, since the loop below fills just slots 3 to
	// 5 and the first triangle is checked again.
	geometry->Resize(6, true);
	const float second[3][2] = {{32, 32}, {48, 32}, {32, 48}};
	const unsigned char green[4] = {0, 255, 0, 255};
	for (unsigned i = 0; i < 3; i++)
	{
		geometry->GetVertexData()[3 + i].Zero();
		geometry->GetVertexData()[3 + i].Set(second[i][0], second[i][1], 0, 0, green, nullptr);
	}
	geometry->SetVerticesUsed(6);
	geometry->Invalidate();
	Frame([&]
		{ renderer->Insert(&Data(geometry, ColorProgram())); });
	EXPECT_TRUE(Near({0, 255, 0, 255}, Pixel(4, 4)));
	EXPECT_TRUE(Near({0, 255, 0, 255}, Pixel(36, 36)));

	// Fewer vertices draw from the buffers already made.
	geometry->SetVerticesUsed(3);
	geometry->Invalidate();
	Frame([&]
		{ renderer->Insert(&Data(geometry, ColorProgram())); });
	EXPECT_TRUE(Near({0, 255, 0, 255}, Pixel(4, 4)));
	// The second triangle's vertices are still in memory, but with three in use they must not be
	// drawn.
	EXPECT_TRUE(Near({0, 0, 0, 255}, Pixel(36, 36)));
}

// Rows of 3 RGB or 5 luminance pixels are not a multiple of 4 bytes long.
TEST_F(GLRendererTest, OddWidthTexturesUploadRowByRow)
{
	// A row is 9 bytes. Read at GL's default alignment of 4, the second row would be taken from
	// byte 12 and come out shifted by one pixel.
	const std::vector<unsigned char> rgb =
		{
			255,
			0,
			0,
			0,
			255,
			0,
			0,
			0,
			255,
			255,
			255,
			0,
			0,
			255,
			255,
			255,
			0,
			255,
		};
	Vyr::TextureBitmap* texture = MakeTexture(3, 2, Vyr::kTextureFormatRGB, rgb);
	// 48 by 32 gives each texel a 16-pixel square.
	Frame([&]
		{ renderer->Insert(&Data(Quad(0, 0, 48, 32), TextureProgram(), texture)); });
	const Color expected[2][3] =
		{
			{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
			{{255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}},
		};
	for (int row = 0; row < 2; row++)
	{
		for (int column = 0; column < 3; column++)
		{
			// Samples the middle of each square, away from texel edges; row 0 is at the bottom.
			EXPECT_TRUE(Near(expected[row][column], Pixel(8 + 16 * column, 8 + 16 * row))) << row << ", " << column;
		}
	}

	// Here a row is 5 bytes, and an alignment of 4 would look for the second one at byte 8.
	const std::vector<unsigned char> luminance = {0, 60, 120, 180, 240, 30, 90, 150, 210, 255};
	Vyr::TextureBitmap* gray = MakeTexture(5, 2, (Vyr::TextureFormat)1, luminance);
	Frame([&]
		{ renderer->Insert(&Data(Quad(0, 0, 40, 16), TextureProgram(), gray)); });
	for (int i = 0; i < 10; i++)
	{
		const int value = luminance[i];
		// One stored byte comes back as equal red, green and blue with full alpha. Entry 7, for
		// instance, is column 2 of row 1, read at (20, 12) as 150.
		EXPECT_TRUE(Near({value, value, value, 255}, Pixel(4 + 8 * (i % 5), 4 + 8 * (i / 5)))) << i;
	}
}

TEST_F(GLRendererTest, ATextureUpdateOfTheSameSizeReplacesThePixels)
{
	Vyr::TextureBitmap* texture = MakeTexture(1, 1, Vyr::kTextureFormatRGBA, {255, 0, 0, 255});
	Frame([&]
		{ renderer->Insert(&Data(Quad(0, 0, 16, 16), TextureProgram(), texture)); });
	EXPECT_TRUE(Near({255, 0, 0, 255}, Pixel(8, 8)));

	const unsigned char green[] = {0, 255, 0, 255};
	memcpy(texture->WriteAccess(), green, sizeof(green));
	// The texture object and its size stay the same, so this call is what announces the new
	// pixels.
	texture->Invalidate();
	Frame([&]
		{ renderer->Insert(&Data(Quad(0, 0, 16, 16), TextureProgram(), texture)); });
	EXPECT_TRUE(Near({0, 255, 0, 255}, Pixel(8, 8)));
}

TEST_F(GLRendererTest, WireframeDrawsTheEdgesInWhite)
{
	renderer->SetWireframeEnabled(true);
	// The triangle is red, so white edges show that wireframe replaces the vertex colour. Its
	// corners sit on pixel centres, which puts the probed edges squarely on row 8 and column 8.
	Frame([&]
		{ renderer->Insert(&Data(MakeGeometry(Geometry::kTriangles, {{8.5f, 8.5f, 0, 0}, {56.5f, 8.5f, 0, 0}, {8.5f, 56.5f, 0, 0}}, {255, 0, 0, 255}), ColorProgram())); });
	EXPECT_TRUE(Near({255, 255, 255, 255}, Pixel(30, 8)));
	EXPECT_TRUE(Near({255, 255, 255, 255}, Pixel(8, 30)));
	// (20, 20) is well inside the triangle and must not be filled.
	EXPECT_TRUE(Near({0, 0, 0, 255}, Pixel(20, 20)));
}

TEST_F(GLRendererTest, AMaskHidesWhatItsTextureIsDarkOver)
{
	// Two texels side by side: the left one lets the picture through, the right one hides it.
	Vyr::TextureBitmap* mask = MakeTexture(2, 1, (Vyr::TextureFormat)1, {255, 0});
	Vyr::Uniform maskMatrix(nullptr, Vyr::Uniform::kMat3);
	// Content coordinates to mask coordinates: u = x / 64, v = y / 64.
	const float matrix[9] = {1.f / 64, 0, 0, 0, 1.f / 64, 0, 0, 0, 1};
	// Terms sit on the diagonal alone, so row and column order give the same matrix. x = 16 maps
	// to u = 0.25, the bright texel, and x = 48 to u = 0.75, the dark one.
	memcpy(maskMatrix.GetData(), matrix, sizeof(matrix));

	Frame([&]
		{
		Vyr::RenderData& data = Data( Quad( 0, 0, 64, 64, { 255, 255, 255, 255 } ), ColorProgram() );
		// The program is the one other tests draw without a mask; setting these fields is what
		// calls for the masked form of its source.
		data.fMaskTexture = mask;
		data.fMaskUniform = &maskMatrix;
		renderer->Insert( &data ); });
	EXPECT_TRUE(Near({255, 255, 255, 255}, Pixel(16, 32)));
	// A hidden fragment is 0 in all four channels, alpha included. The 255 expected here is the
	// clear colour's, so it also depends on blending leaving the background in place.
	EXPECT_TRUE(Near({0, 0, 0, 255}, Pixel(48, 32)));
}

} // namespace
} // namespace GLTest
