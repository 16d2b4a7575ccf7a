// The cloud-seed program: a folder of files into a container folder, and over the cloud server with
// the write token; options it does not know are refused.
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include "FolderDatabase.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

// Runs the built cloud-seed program as a separate process on files made fresh for each test, then
// reads the container back through the database class, so stored content is checked as well as
// printed output. The tests tell three exit statuses apart: 0 for a finished seeding, 1 for a
// refused write and 2 for a bad command line.
class CloudSeedTool : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fFolder = MakeTemporaryFolder("cloud-seed-tool");
		Write("source/a/pattern.png", "pattern bytes");
		Write("source/b.json", "[]");
		Write("token", "seed-token\n");
		Write("wrong-token", "not the token\n");
		std::filesystem::create_directories(fFolder / "container");
	}
	void TearDown() override { std::filesystem::remove_all(fFolder); }

	void Write(const std::string& name, const std::string& content)
	{
		std::filesystem::create_directories((fFolder / name).parent_path());
		std::ofstream(fFolder / name, std::ios::binary) << content;
	}

	std::string AssetText(const std::string& recordName)
	{
		// Opened anew on each call, so it reads what the other process left on disk. A missing
		// record throws from fetchRecord, which fails the test before any text is compared.
		Cloud::FolderDatabase container(fFolder / "container");
		const Cloud::Record record = container.fetchRecord({recordName});
		std::ifstream in(record.asset("asset")->fileURL, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}

	std::filesystem::path fFolder;
};

} // namespace

TEST_F(CloudSeedTool, SeedsAContainerFolderUnderItsPrefix)
{
	// The record name is the prefix plus the path below the source folder: source/a/pattern.png
	// becomes Levels/a/pattern.png.
	const auto run = ToolTest::Run({CLOUD_SEED_PROGRAM, "--source", (fFolder / "source").string(), "--prefix", "Levels",
		"--root", (fFolder / "container").string()});
	ASSERT_EQ(run.status, 0) << run.output;
	EXPECT_NE(run.output.find("seeded 2 assets"), std::string::npos) << run.output;
	EXPECT_EQ(AssetText("Levels/a/pattern.png"), "pattern bytes");
	EXPECT_EQ(AssetText("Levels/b.json"), "[]");
}

TEST_F(CloudSeedTool, WritesOverTheServerOnlyWithItsToken)
{
	// The constructor returns once the server has printed its port, so Url() is usable at once.
	// The server works on the same folder that AssetText reads directly.
	ToolTest::ServerProcess server(CLOUD_SERVER_PROGRAM, fFolder / "container", fFolder / "token");
	const std::vector<std::string> seed{
		CLOUD_SEED_PROGRAM, "--source", (fFolder / "source").string(), "--url", server.Url()};

	auto wrong = seed;
	wrong.insert(wrong.end(), {"--token-file", (fFolder / "wrong-token").string()});
	// The wrong token goes first, while the container is still empty; after a successful run,
	// finding no b.json could not show that the refusal wrote nothing.
	const auto refused = ToolTest::Run(wrong);
	EXPECT_EQ(refused.status, 1) << refused.output;
	EXPECT_THROW(Cloud::FolderDatabase(fFolder / "container").fetchRecord({"b.json"}), Cloud::CloudError);

	auto right = seed;
	right.insert(right.end(), {"--token-file", (fFolder / "token").string()});
	const auto seeded = ToolTest::Run(right);
	ASSERT_EQ(seeded.status, 0) << seeded.output;
	EXPECT_EQ(AssetText("a/pattern.png"), "pattern bytes");
}

TEST_F(CloudSeedTool, UnknownOptionsAreRefusedWithTheUsage)
{
	// In turn: an unknown option, an option without its value, and a token file given with a
	// folder instead of a server's address.
	for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
			 {CLOUD_SEED_PROGRAM, "--source", (fFolder / "source").string(), "--root", (fFolder / "container").string(),
				 "--dry-run", "yes"},
			 {CLOUD_SEED_PROGRAM, "--source", (fFolder / "source").string(), "--root"},
			 {CLOUD_SEED_PROGRAM, "--source", (fFolder / "source").string(), "--root", (fFolder / "container").string(),
				 "--token-file", (fFolder / "token").string()},
		 })
	{
		const auto run = ToolTest::Run(arguments);
		EXPECT_EQ(run.status, 2) << arguments.size();
		EXPECT_NE(run.output.find("usage: cloud-seed"), std::string::npos) << run.output;
	}
	// The first and last command lines name a valid source and container, so this shows that the
	// options are checked before anything is copied.
	EXPECT_THROW(Cloud::FolderDatabase(fFolder / "container").fetchRecord({"b.json"}), Cloud::CloudError);
}
