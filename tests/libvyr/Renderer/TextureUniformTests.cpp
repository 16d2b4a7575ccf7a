// Texture sizes, uniform types and resource type names.

#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/Vyr_TextureBitmap.h"
#include "Renderer/Vyr_Uniform.h"
#include "Renderer/Vyr_VideoTexture.h"

#include <gtest/gtest.h>

namespace
{

// Checks small value rules of textures, frame buffer objects and uniforms without a renderer:
// sizes, type names, and the fallbacks for unknown or missing input.
TEST(Texture, SizeInBytesFollowsTheFormat)
{
	// Rows are not padded: 3 × 5 pixels at 3 bytes give 45, and at 4 bytes give 60.
	EXPECT_EQ(45u, Vyr::TextureBitmap(nullptr, 3, 5, Vyr::kTextureFormatRGB, Vyr::kTextureFilterLinear).GetSizeInBytes());
	EXPECT_EQ(60u, Vyr::TextureBitmap(nullptr, 3, 5, Vyr::kTextureFormatBGRA, Vyr::kTextureFilterLinear).GetSizeInBytes());
	Vyr::TextureBitmap none(nullptr, 3, 5, Vyr::kTextureFormatUnknown, Vyr::kTextureFilterLinear);
	EXPECT_EQ(0u, none.GetSizeInBytes());
	EXPECT_EQ(nullptr, none.GetData());
}

TEST(Texture, VideoTexturesHaveNoTypeName)
{
	Vyr::VideoTexture video(nullptr);
	EXPECT_EQ(Vyr::CPUResource::kVideoTexture, video.GetType());
	// Not every type has a name, so callers must be ready for null.
	EXPECT_EQ(nullptr, Vyr::CPUResource::StringForType(video.GetType()));
	EXPECT_STREQ("uniform", Vyr::CPUResource::StringForType(Vyr::CPUResource::kUniform));
	EXPECT_STREQ("fbo", Vyr::CPUResource::StringForType(Vyr::CPUResource::kFrameBufferObject));
}

TEST(Texture, FrameBufferObjectsMarkTheirTarget)
{
	Vyr::TextureBitmap target(nullptr, 2, 2, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterLinear);
	Vyr::FrameBufferObject fbo(nullptr, &target, nullptr);
	EXPECT_TRUE(target.IsRenderTarget());
	EXPECT_TRUE(fbo.GetOptions().fThird);
	EXPECT_FALSE(fbo.GetOptions().fFirst);
}

TEST(Uniform, DataTypesAndValues)
{
	EXPECT_EQ(Vyr::Uniform::kMat4, Vyr::Uniform::DataTypeForString("mat4"));
	// An unrecognised name falls back to scalar, just as null does, and raises no error.
	EXPECT_EQ(Vyr::Uniform::kScalar, Vyr::Uniform::DataTypeForString("mat2"));
	EXPECT_EQ(Vyr::Uniform::kScalar, Vyr::Uniform::DataTypeForString(nullptr));

	Vyr::Uniform mat3(nullptr, Vyr::Uniform::kMat3);
	// Nine floats of 4 bytes each, without padding between columns.
	EXPECT_EQ(36u, mat3.GetSizeInBytes());
	EXPECT_EQ(9u, mat3.GetNumValues());

	Vyr::Uniform scalar(nullptr, Vyr::Uniform::kScalar);
	scalar.SetValue(1.f, 2.f, 3.f, 4.f); // only the one value it holds is stored
	// y starts at 9 so that the 0 below proves that GetValue overwrites values the uniform does
	// not hold.
	float x = 0.f, y = 9.f;
	scalar.GetValue(x, y);
	EXPECT_EQ(1.f, x);
	EXPECT_EQ(0.f, y);

	Vyr::Uniform empty(Vyr::Uniform::kVec4);
	empty.SetValue(1.f);
	empty.GetValue(x);
	// x still held 1 from above, so 0 shows that this uniform stored nothing and that the read
	// cleared x.
	EXPECT_EQ(0.f, x);
}

} // namespace
