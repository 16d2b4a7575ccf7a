// Drawing into frame buffer objects and capturing the screen into textures.

#include "GLRendererFixture.h"

#include "Renderer/Vyr_FrameBufferObject.h"
#include "Core/Vyr_Rect.h"
#include "Renderer/Vyr_TextureVolatile.h"

namespace GLTest
{
namespace
{

// These tests draw into a texture in place of the screen, or copy part of the screen into one,
// then show that texture on the screen through a textured quad and read pixels back. All passes
// run inside the fixture's Frame callback, so target switches, projections and draws take effect
// in the order they are inserted. Whoever switches the target must also set a projection of
// matching size.
Vyr::TextureVolatile MakeTarget(unsigned size)
{
	return Vyr::TextureVolatile(nullptr, size, size, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterNearest,
		Vyr::kTextureWrapClampToEdge, Vyr::kTextureWrapClampToEdge);
}

TEST_F(GLRendererTest, AFrameBufferObjectRendersIntoItsTexture)
{
	Vyr::TextureVolatile target = MakeTarget(32);
	Vyr::FrameBufferObject fbo(nullptr, &target, nullptr);
	Frame([&]
		{
		renderer->SetFrameBufferObject( &fbo );
		// The projection matches the 32 by 32 target here and is set again for the screen after
		// the switch back, since the two differ in size.
		Project( 32, 32 );
		renderer->Clear( 1.f, 0.f, 0.f, 1.f );
		renderer->Insert( &Data( Quad( 0, 0, 16, 32, { 0, 255, 0, 255 } ), ColorProgram() ) );
		renderer->SetFrameBufferObject( nullptr );
		Project( kWidth, kHeight );
		renderer->Insert( &Data( Quad( 0, 0, 64, 64 ), TextureProgram(), &target ) ); });
	// The 32-texel target is stretched over 64 pixels, so pixel 16 shows texel 8 in the green half
	// and pixel 48 shows texel 24, which kept the red clear.
	EXPECT_TRUE(Near({0, 255, 0, 255}, Pixel(16, 32)));
	EXPECT_TRUE(Near({255, 0, 0, 255}, Pixel(48, 32)));

	// The frame buffer keeps its texture across frames and draws into it again.
	Frame([&]
		{
		renderer->SetFrameBufferObject( &fbo );
		Project( 32, 32 );
		renderer->Clear( 0.f, 0.f, 1.f, 1.f );
		renderer->SetFrameBufferObject( nullptr );
		Project( kWidth, kHeight );
		renderer->Insert( &Data( Quad( 0, 0, 64, 64 ), TextureProgram(), &target ) ); });
	EXPECT_TRUE(Near({0, 0, 255, 255}, Pixel(16, 32)));
}

TEST_F(GLRendererTest, ACaptureCopiesTheScreenIntoATexture)
{
	Vyr::TextureVolatile capture = MakeTarget(16);
	Frame([&]
		{
		renderer->Insert( &Data( Quad( 0, 0, 8, 16, { 255, 0, 0, 255 } ), ColorProgram() ) );
		renderer->Insert( &Data( Quad( 8, 0, 16, 16, { 0, 0, 255, 255 } ), ColorProgram() ) );
		// Capture rectangles count rows from the top of the view.
		renderer->InsertCaptureRect( nullptr, &capture, Vyr::Rect( 0, 48, 16, 64 ), Vyr::Rect( 0, 48, 16, 64 ) );
		// The copy is shown away from its source: pixel 36 reads texel 4, which is red, and pixel
		// 44 reads texel 12, which is blue.
		renderer->Insert( &Data( Quad( 32, 32, 48, 48 ), TextureProgram(), &capture ) ); });
	EXPECT_TRUE(Near({255, 0, 0, 255}, Pixel(36, 40)));
	EXPECT_TRUE(Near({0, 0, 255, 255}, Pixel(44, 40)));
}

} // namespace
} // namespace GLTest
