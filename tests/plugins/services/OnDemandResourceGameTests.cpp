// The on-demand resources plug-in played by a game: packs in the game's folder, copied one
// chunk a frame so that progress, pauses and priorities are seen frame by frame, and a file
// system that runs out of space when the game asks for it.

#include "ServiceGameHost.h"

#include "Vyr_ServiceKits.h"
#include "linux/Vyr_LinuxDeviceProfile.h"

#include "ResourcePacks.h"
#include "ShareSheet.h"

#include <fstream>

namespace VyrTest
{
namespace
{

void WriteFile(const std::filesystem::path& path, size_t bytes)
{
	std::filesystem::create_directories(path.parent_path());
	std::ofstream out(path, std::ios::binary);
	for (size_t i = 0; i < bytes; ++i)
	{
		out.put(char('a' + i % 26));
	}
}

TEST(OnDemandResourceGame, PacksAreCopiedWithProgressAndPriorities)
{
	ServiceGame game("odr");
	const std::filesystem::path folder = game.GamePath();
	WriteFile(folder / "levels/a.txt", 100000);
	WriteFile(folder / "levels/sub/b.txt", 60000);
	WriteFile(folder / "big/big.bin", 200000);
	WriteFile(folder / "small/s.bin", 30000);
	WriteFile(folder / "dup/d.bin", 20000);
	WriteFile(folder / "huge/h.bin", 50000);
	Kit::ResourcePacks& packs = Kit::ResourcePacks::shared();
	packs.setChunkSize(16 * 1024);
	bool lowDisk = false;
	game.Run([](Vyr::LinuxPlatform& platform)
		{ Vyr::ConnectServiceKits(platform, Vyr::LinuxDeviceProfile::Phone()); },
		[&](Vyr::Runtime&)
		{
			if (!lowDisk && game.log.find("low disk next") != std::string::npos)
			{
				lowDisk = true;
				packs.setFreeSpaceOverride(1000);
			}
			packs.copyStep();
		});
	game.ExpectPassed();

	const char* const kWarnings[] = {
		"ERROR: odr.request() - no listener set in odr.init or as last parameter to this call.",
		"ERROR: odr.request() - should receive tag name as first parameter",
		"ERROR: odr.progress() - called before requesting a resource",
		"ERROR: odr.pause() - should receive tag name as first parameter",
		"ERROR: odr.setDownloadPriority() - second parameter must be a number between 0 and 1 or 'urgent'",
		// A bad priority still goes on to the tag's checks.
		"ERROR: odr.setDownloadPriority() - called before requesting a resource",
		"ERROR: odr.setPreservationPriority() - second parameter must be a number between 0 and 1",
		"ERROR: getPreservationPriority() - should receive tag name as first parameter",
		"ERROR: path() - should receive resource name as only parameter",
	};
	for (const char* warning : kWarnings)
	{
		EXPECT_NE(std::string::npos, game.log.find(warning)) << warning;
	}
	EXPECT_NE(std::string::npos, game.log.find("WARNING: ")) << "warnings carry the engine's prefix";
	// The copies that ended are whole; the cancelled and the failed ones left nothing behind.
	const std::filesystem::path copies = packs.pathForResource("d.bin");
	ASSERT_FALSE(copies.empty());
	EXPECT_EQ(20000u, std::filesystem::file_size(copies));
	const std::filesystem::path root = copies.parent_path().parent_path();
	EXPECT_TRUE(std::filesystem::exists(root / "small/s.bin"));
	EXPECT_FALSE(std::filesystem::exists(root / "levels")) << "released";
	EXPECT_FALSE(std::filesystem::exists(root / "big"));
	EXPECT_FALSE(std::filesystem::exists(root / "big.partial"));
	EXPECT_FALSE(std::filesystem::exists(root / "huge"));
}

// A data root that is a file: no folder under it can be made. The service plug-ins that keep
// files answer each call with an error.
TEST(ServicePlugins, AnUnwritableDataRootAnswersWithErrors)
{
	ServiceGame game("unwritable");
	std::filesystem::remove_all(game.DataRoot());
	std::ofstream(game.DataRoot()) << "in the way";
	Kit::ResourcePacks& packs = Kit::ResourcePacks::shared();
	packs.setFreeSpaceOverride(std::nullopt);
	game.Run([](Vyr::LinuxPlatform& platform)
		{ Vyr::ConnectServiceKits(platform, Vyr::LinuxDeviceProfile::Phone()); },
		[&](Vyr::Runtime&)
		{
			packs.copyStep();
			if (Kit::ShareSheet::shared().isOpen())
			{
				EXPECT_TRUE(Kit::ShareSheet::shared().choose(Kit::ShareSheet::saveImageActivity));
			}
		});
	game.ExpectPassed();
	EXPECT_NE(std::string::npos, game.log.find("the notification could not be kept")) << game.log;
	EXPECT_NE(std::string::npos, game.log.find("unwritable: The resources could not be written: the folder ")) << game.log;
	EXPECT_TRUE(std::filesystem::is_regular_file(game.DataRoot())) << "the file in the way is left alone";
}

TEST(ResourcePacks, ATagNeverLeavesThePacksFolder)
{
	TemporaryFolder folder("vyr-packs");
	Kit::ResourcePacks packs;
	packs.setFolders(folder.Path() + "/game", folder.Path() + "/copies");
	WriteFile(std::filesystem::path(folder.Path()) / "game/ok/f.txt", 10);
	WriteFile(std::filesystem::path(folder.Path()) / "outside/f.txt", 10);
	for (const char* tag : {"../outside", "ok/..", "/etc", ".."})
	{
		auto request = Kit::BundleResourceRequest::make(packs, tag);
		int code = 0;
		request->beginAccessingResources([&code](int answer, const std::string&)
			{ code = answer; });
		EXPECT_EQ(Kit::BundleResourceRequest::invalidTagError, code) << tag;
	}
	EXPECT_FALSE(packs.isAvailable("/etc")) << "an absolute tag is no pack";
	EXPECT_EQ("", packs.pathForResource("../outside/f.txt"));
	EXPECT_EQ("", packs.pathForResource("/etc/passwd"));
}

} // namespace
} // namespace VyrTest
