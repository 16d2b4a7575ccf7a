// What the display owns beside its renderer: the effect factory, and the CPU-resource
// observer through which every GPU resource can be given up and made again.
#include "DisplayFixture.h"

#include "Display/Paint/Vyr_CPUResourceObserver.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Renderer/Vyr_Program.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Renderer/Vyr_ShaderResource.h"
#include "Renderer/Vyr_TextureBitmap.h"

namespace
{

// Makes a small texture for which the caller is responsible; the tests hold it in a unique_ptr. It
// has no GPU side until a renderer is asked to create one. The allocator may be null.
Vyr::TextureBitmap* NewTexture(Vyr_Allocator* allocator)
{
	return new Vyr::TextureBitmap(allocator, 2, 2, Vyr::kTextureFormatRGBA, Vyr::kTextureFilterNearest);
}

TEST(DisplayResources, TheEffectFactoryComesWithTheRendererAndReadsTheDisplaysDefaults)
{
	// The null third argument starts a game without a renderer, and the display then has no effect
	// factory either.
	VyrTest::DisplayGame withoutRenderer("", VyrTest::Screen(), nullptr);
	EXPECT_EQ(withoutRenderer.display().GetRenderer(), nullptr);
	EXPECT_EQ(withoutRenderer.display().GetShaderFactory(), nullptr);

	VyrTest::DisplayGame game("");
	Vyr::ShaderFactory* factory = game.display().GetShaderFactory();
	ASSERT_NE(factory, nullptr);
	ASSERT_NE(factory->GetDefaultShader(), nullptr) << "the default shell and kernel loaded";
	std::unique_ptr<Vyr::Shader> blur(factory->NewShader(Vyr::ShaderName("filter.blur")));
	EXPECT_NE(blur, nullptr);

	// The flag is read when a program is made and kept in it. Both programs are checked after the
	// flag is off again, so the first can be verbose only if it kept the value.
	game.display().GetDefaults().SetShaderCompilerVerbose(true);
	std::unique_ptr<Vyr::Program> verbose(factory->NewProgram("", "", "", "", false));
	game.display().GetDefaults().SetShaderCompilerVerbose(false);
	std::unique_ptr<Vyr::Program> quiet(factory->NewProgram("", "", "", "", false));
	EXPECT_TRUE(verbose->IsCompilerVerbose());
	EXPECT_FALSE(quiet->IsCompilerVerbose());
}

TEST(DisplayResources, ReleasingGPUResourcesDropsEachGPUSideUntilItIsUsedAgain)
{
	VyrTest::DisplayGame game("");
	std::unique_ptr<Vyr::TextureBitmap> texture(NewTexture(game.allocator()));
	game.renderer().QueueCreate(texture.get());
	ASSERT_NE(texture->GetGPUResource(), nullptr);
	// The count is taken after the texture's GPU side was made, so giving that up lowers it by
	// exactly one.
	int live = game.renderer().GetGPULog().fLive;

	game.display().ReleaseGPUResources();
	EXPECT_EQ(texture->GetGPUResource(), nullptr);
	EXPECT_EQ(game.renderer().GetGPULog().fLive, live - 1);

	// The CPU object outlives its GPU side and can be queued again. The second release shows that
	// the first did not end the observation.
	game.renderer().QueueCreate(texture.get());
	EXPECT_NE(texture->GetGPUResource(), nullptr);
	game.display().ReleaseGPUResources();
	EXPECT_EQ(texture->GetGPUResource(), nullptr) << "a resource made again is still observed";
}

TEST(DisplayResources, ResettingGPUResourcesAlsoStartsTheRendererAfresh)
{
	VyrTest::DisplayGame game("");
	std::unique_ptr<Vyr::TextureBitmap> texture(NewTexture(game.allocator()));
	game.renderer().QueueCreate(texture.get());
	// The counts of both buffers are added before and after. A reset has to initialize the two
	// again, so the sum rises by two.
	int initialized = game.renderer().Back().GetInitializeCount() + game.renderer().Front().GetInitializeCount();
	game.display().ResetGPUResources();
	EXPECT_EQ(texture->GetGPUResource(), nullptr);
	EXPECT_EQ(game.renderer().Back().GetInitializeCount() + game.renderer().Front().GetInitializeCount(), initialized + 2);

	// Nothing is compared here: the two calls only have to return when there is no renderer to
	// work with.
	VyrTest::DisplayGame withoutRenderer("", VyrTest::Screen(), nullptr);
	withoutRenderer.display().ReleaseGPUResources();
	withoutRenderer.display().ResetGPUResources();
}

TEST(DisplayResources, AResourceThatOutlivesItsObserverStopsReportingToIt)
{
	std::unique_ptr<Vyr::TextureBitmap> texture(NewTexture(nullptr));
	auto observer = std::make_unique<Vyr::CPUResourceObserver>();
	texture->AttachObserver(observer.get());
	EXPECT_EQ(observer.get(), texture->GetObserver());
	// The observer goes first, so it has to detach itself from the texture. Otherwise the
	// texture's own destruction below would report to an object that no longer exists.
	observer.reset();
	EXPECT_EQ(nullptr, texture->GetObserver());
	texture.reset();
}

} // namespace
