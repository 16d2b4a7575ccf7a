// GPU sides are created, updated and destroyed at the swap, and never for a CPU
// resource that went away before it.

#include "RendererFixture.h"

#include "Renderer/Vyr_MCPUResourceObserver.h"
#include "Renderer/Vyr_TextureVolatile.h"

#include <set>

using Vyr::Geometry;

namespace
{

// Follows the GPU side of a resource from being queued to being destroyed, using the counters of
// the recording renderer's GPU log. QueueCreate or a drawn frame attaches a GPU object, but
// creation, updates and destruction are carried out only in Swap. The tests therefore delete,
// invalidate or release resources between queuing and Swap, and check that no work is done for
// those that are gone.
class ResourceQueueTest : public RendererFixture
{
};

// Mirrors the attached resources in a set owned by the test, which must outlive every call made to
// the observer.
class SetObserver : public Vyr::MCPUResourceObserver
{
public:
	explicit SetObserver(std::set<Vyr::CPUResource*>& set) :
		fSet(set)
	{
	}
	void ReleaseGPUResources() override
	{
		// Loops over a copy because ResourceDetached erases from fSet, and a detach reported
		// during a release would invalidate the iterator.
		const std::set<Vyr::CPUResource*> copy = fSet;
		for (Vyr::CPUResource* resource : copy)
		{
			resource->ReleaseGPUResource();
		}
	}
	void ResourceAttached(Vyr::CPUResource* resource) override { fSet.insert(resource); }
	void ResourceDetached(Vyr::CPUResource* resource) override { fSet.erase(resource); }

private:
	std::set<Vyr::CPUResource*>& fSet;
};

TEST_F(ResourceQueueTest, ResourcesUsedInAFrameAreCreatedAtTheSwap)
{
	BeginFrame();
	Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
	renderer.Insert(&a);
	renderer.EndFrame();

	ASSERT_NE(nullptr, texture.GetGPUResource());
	auto* gpu = static_cast<Vyr::RecordingGPUResource*>(texture.GetGPUResource());
	EXPECT_FALSE(gpu->IsCreated()) << "the GPU side is made at the swap";
	renderer.Swap();
	EXPECT_TRUE(gpu->IsCreated());
	EXPECT_EQ(&renderer, texture.GetRenderer());
	// Equal counts mean that nothing created so far has been destroyed.
	EXPECT_EQ(renderer.GetGPULog().fCreated, renderer.GetGPULog().fLive);
}

TEST_F(ResourceQueueTest, InvalidateQueuesAnUpdateOnlyOnceThereIsAGPUSide)
{
	Vyr::TextureVolatile target(nullptr, 4, 4, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterLinear, Vyr::kTextureWrapClampToEdge, Vyr::kTextureWrapClampToEdge);
	// Changed while there is no GPU side, so no update is queued; creation itself picks up the
	// current state.
	target.SetFilter(Vyr::kTextureFilterNearest);
	renderer.QueueCreate(&target);
	renderer.Swap();
	EXPECT_EQ(0, renderer.GetGPULog().fUpdated);

	// This goes back from nearest to linear, a real change on a resource that now has a GPU side,
	// so one update follows.
	target.SetFilter(Vyr::kTextureFilterLinear);
	renderer.Swap();
	EXPECT_EQ(1, renderer.GetGPULog().fUpdated);
}

TEST_F(ResourceQueueTest, DeletingAResourceKeepsItsGPUSideUntilTheSwap)
{
	auto uniform = std::make_unique<Vyr::Uniform>(nullptr, Vyr::Uniform::kVec4);
	renderer.QueueCreate(uniform.get());
	renderer.Swap();
	const int live = renderer.GetGPULog().fLive;

	// Deleting the CPU object only queues the destruction, so both counters stay put until the
	// next Swap.
	uniform.reset();
	EXPECT_EQ(live, renderer.GetGPULog().fLive);
	EXPECT_EQ(0, renderer.GetGPULog().fDestroyed);
	renderer.Swap();
	EXPECT_EQ(live - 1, renderer.GetGPULog().fLive);
	EXPECT_EQ(1, renderer.GetGPULog().fDestroyed);
}

TEST_F(ResourceQueueTest, AResourceDeletedWhileQueuedLeavesNoQueueEntry)
{
	// Queued for creation, then for an update, then deleted: the swap must not visit it.
	auto uniform = std::make_unique<Vyr::Uniform>(nullptr, Vyr::Uniform::kScalar);
	renderer.QueueCreate(uniform.get());
	// Invalidated twice, so a leftover entry from either call would show up at the swap.
	uniform->Invalidate();
	uniform->Invalidate();
	uniform.reset();
	renderer.Swap();
	EXPECT_EQ(0, renderer.GetGPULog().fCreated);
	EXPECT_EQ(0, renderer.GetGPULog().fUpdated);
	EXPECT_EQ(0, renderer.GetGPULog().fLive);

	// The same for one that already had its GPU side and was only queued for an update.
	auto texture = std::make_unique<Vyr::TextureVolatile>(nullptr, 2, 2, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterLinear, Vyr::kTextureWrapClampToEdge, Vyr::kTextureWrapClampToEdge);
	renderer.QueueCreate(texture.get());
	renderer.Swap();
	texture->SetWrapX(Vyr::kTextureWrapRepeat);
	texture.reset();
	renderer.Swap();
	EXPECT_EQ(0, renderer.GetGPULog().fUpdated);
	EXPECT_EQ(0, renderer.GetGPULog().fLive);
}

TEST_F(ResourceQueueTest, ReleasingAllGPUResourcesSkipsTheirQueuedWork)
{
	std::set<Vyr::CPUResource*> attached;
	renderer.SetCPUResourceObserver(new SetObserver(attached));

	Vyr::Uniform pending(nullptr, Vyr::Uniform::kVec2);
	Vyr::Uniform created(nullptr, Vyr::Uniform::kVec2);
	renderer.QueueCreate(&created);
	renderer.Swap();
	renderer.QueueCreate(&pending);
	// At this point one resource waits for creation and the other for an update, so the release
	// below meets both kinds of queued work.
	created.Invalidate();
	EXPECT_EQ(2u, attached.size());

	renderer.ReleaseGPUResources();
	EXPECT_EQ(nullptr, pending.GetGPUResource());
	EXPECT_EQ(nullptr, created.GetGPUResource());
	renderer.Swap();
	// The single creation is the one from the first Swap; the pending uniform was never created.
	EXPECT_EQ(1, renderer.GetGPULog().fCreated);
	EXPECT_EQ(0, renderer.GetGPULog().fUpdated);
	EXPECT_EQ(0, renderer.GetGPULog().fLive);

	// A resource used afterwards gets a new GPU side.
	renderer.QueueCreate(&created);
	renderer.Swap();
	EXPECT_EQ(2, renderer.GetGPULog().fCreated);
}

TEST_F(ResourceQueueTest, ABackEndThatMakesNothingQueuesNothing)
{
	renderer.SetRefuseCreation(true);
	Vyr::Uniform uniform(nullptr, Vyr::Uniform::kScalar);
	renderer.QueueCreate(&uniform);
	EXPECT_EQ(nullptr, uniform.GetGPUResource());
	// With no GPU object the uniform is not tied to a renderer either, so the Invalidate below has
	// nowhere to queue an update.
	EXPECT_EQ(nullptr, uniform.GetRenderer());
	uniform.Invalidate();
	renderer.Swap();
	EXPECT_EQ(0, renderer.GetGPULog().fUpdated);
}

TEST_F(ResourceQueueTest, BatchGeometriesAreReusedEveryOtherFrame)
{
	auto frameBatch = [&]()
	{
		BeginFrame();
		Vyr::RenderData a = Data(MakeGeometry(Geometry::kTriangleStrip, 4), &texture);
		renderer.Insert(&a);
		renderer.EndFrame();
		// Taken before Swap, while the frame just built is still in the back buffer.
		const void* batch = renderer.Back().GetCommands()[kFrameSetUp].object;
		renderer.Swap();
		renderer.Render();
		return batch;
	};
	const void* first = frameBatch();
	const void* second = frameBatch();
	const void* third = frameBatch();
	// The two buffers take turns, so neighbouring frames use different batch geometries and the
	// third frame gets the first one's again.
	EXPECT_NE(first, second);
	EXPECT_EQ(first, third);
	// Three rendered frames are split between the two buffers, so only the sum is fixed.
	EXPECT_EQ(3, renderer.Front().GetExecuteCount() + renderer.Back().GetExecuteCount());
}

} // namespace
