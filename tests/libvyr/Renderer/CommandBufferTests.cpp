// The command buffer's byte stream and its per-frame time transforms.

#include "Renderer/Recording/Vyr_RecordingCommandBuffer.h"
#include "Renderer/Vyr_ShaderResource.h"
#include "Renderer/Vyr_TimeTransform.h"

#include <gtest/gtest.h>

namespace
{

// The using declarations make the byte-stream calls public, so a test can drive them directly.
class ByteBuffer : public Vyr::RecordingCommandBuffer
{
public:
	ByteBuffer() :
		RecordingCommandBuffer(nullptr)
	{
	}
	using CommandBuffer::ReadBytes;
	using CommandBuffer::RewindRead;
	using CommandBuffer::WriteBytes;
};

TEST(CommandBuffer, ByteStorageGrowsByNeedOrDoubling)
{
	ByteBuffer buffer;
	const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	// The first byte allocates four, and the next three fill them exactly without growing.
	buffer.WriteBytes(bytes, 1);
	EXPECT_EQ(4u, buffer.GetBytesAllocated());
	buffer.WriteBytes(bytes + 1, 3);
	EXPECT_EQ(4u, buffer.GetBytesAllocated());
	ByteBuffer other;
	other.WriteBytes(bytes, 4);
	other.WriteBytes(bytes, 5);
	EXPECT_EQ(9u, other.GetBytesAllocated()); // twice the length is 8, the need is 9
	// These four bytes raise the need to 8, which is also twice the old size; the ninth byte then
	// doubles 8 to 16.
	buffer.WriteBytes(bytes + 4, 4);
	buffer.WriteBytes(bytes, 1);
	EXPECT_EQ(9u, buffer.GetBytesUsed());
	EXPECT_EQ(16u, buffer.GetBytesAllocated());

	unsigned char read[9];
	// Reading starts again at the first byte. Finding 8 and then the rewritten 1 at the end shows
	// that the contents survived the growth.
	buffer.RewindRead();
	buffer.ReadBytes(read, 9);
	EXPECT_EQ(8, read[7]);
	EXPECT_EQ(1, read[8]);
}

TEST(CommandBuffer, ProgramsPickTheirTimeTransform)
{
	Vyr::RecordingCommandBuffer buffer(nullptr);
	Vyr::TimeTransform frameDefault;
	frameDefault.fFunc = Vyr::TimeTransform::kPingPong;
	frameDefault.fArg1 = 50.f;
	// The default has to be in place before programs acquire their transforms, since a
	// time-dependent program without its own falls back to it.
	buffer.PrepareTimeTransforms(&frameDefault);

	Vyr::ShaderResource still;
	Vyr::ShaderResource animated;
	animated.SetTimeDependent(true);
	Vyr::TimeTransform own;
	own.fFunc = Vyr::TimeTransform::kSine;
	Vyr::ShaderResource animatedOwn;
	animatedOwn.SetTimeDependent(true);
	animatedOwn.SetTimeTransform(&own);

	buffer.AcquireTimeTransform(&animated);
	EXPECT_TRUE(buffer.IsTimeTransformInUse());
	ASSERT_NE(nullptr, buffer.GetCurrentTimeTransform());
	EXPECT_TRUE(Vyr::TimeTransform::Equal(&frameDefault, buffer.GetCurrentTimeTransform()));

	buffer.AcquireTimeTransform(&animatedOwn);
	// A program's own transform wins over the frame default and is used by address, while the
	// default it replaced becomes the previous one.
	EXPECT_EQ(&own, buffer.GetCurrentTimeTransform());
	EXPECT_TRUE(Vyr::TimeTransform::Equal(&frameDefault, buffer.GetPreviousTimeTransform()));

	// A program that is not time dependent switches the transform off, even though the frame has a
	// default.
	buffer.AcquireTimeTransform(&still);
	EXPECT_FALSE(buffer.IsTimeTransformInUse());

	buffer.PrepareTimeTransforms(nullptr);
	EXPECT_EQ(nullptr, buffer.GetCurrentTimeTransform());
	buffer.AcquireTimeTransform(&animated);
	EXPECT_EQ(nullptr, buffer.GetCurrentTimeTransform()) << "a default without a function applies nothing";
}

} // namespace
