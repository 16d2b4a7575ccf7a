// Loading 1,000 small resources from one mapped archive against the same files in a folder.
#include "Archive/Vyr_Archive.h"
#include "Core/Vyr_File.h"

#include "InterleavedBenchmarks.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr int kFileCount = 1000;

// A folder of kFileCount files of 100 to 4,000 bytes and their archive, made once.
struct Fixture
{
	Fixture()
	{
		char pathTemplate[] = "/tmp/vyr-archive-bench-XXXXXX";
		root = mkdtemp(pathTemplate);
		folder = root + "/files";
		Vyr_MakeDirectory(folder.c_str());
		std::vector<const char*> paths;
		for (int i = 0; i < kFileCount; ++i)
		{
			names.push_back("module" + std::to_string(i) + ".lu");
			const std::string path = folder + "/" + names.back();
			const std::string bytes(size_t(100 + (i * 397) % 3900), char('a' + i % 26));
			Vyr_WriteFile(path.c_str(), bytes.data(), int32_t(bytes.size()));
			filePaths.push_back(path);
		}
		for (const std::string& path : filePaths)
		{
			paths.push_back(path.c_str());
		}
		archive = root + "/resource.orvane-archive";
		Vyr::Archive::Serialize(archive.c_str(), int(paths.size()), paths.data());
		allocator = Vyr_AllocatorCreate();
	}

	~Fixture()
	{
		Vyr_AllocatorDestroy(allocator);
		Vyr_DeleteDirectory(root.c_str());
	}

	std::string root;
	std::string folder;
	std::string archive;
	std::vector<std::string> names;
	std::vector<std::string> filePaths;
	Vyr_Allocator* allocator = nullptr;
};

Fixture& Files()
{
	static Fixture fixture;
	return fixture;
}

// Opening the archive and reaching every record's bytes (the mapping is read in place).
void ArchiveOpenAndLoadAll(benchmark::State& state)
{
	Fixture& files = Files();
	for (auto _ : state)
	{
		const Vyr::Archive archive(files.allocator, files.archive.c_str());
		uint64_t sum = 0;
		for (const std::string& name : files.names)
		{
			const uint8_t* data = nullptr;
			uint32_t size = 0;
			if (archive.Find(name.c_str(), data, size) == Vyr::Archive::kFound)
			{
				sum += data[0] + data[size - 1] + size;
			}
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * kFileCount);
}
BENCHMARK(ArchiveOpenAndLoadAll)->Unit(benchmark::kMicrosecond);

// Lookups alone in an open archive: a linear scan of the entry table per name.
void ArchiveLookupAll(benchmark::State& state)
{
	Fixture& files = Files();
	const Vyr::Archive archive(files.allocator, files.archive.c_str());
	for (auto _ : state)
	{
		uint64_t sum = 0;
		for (const std::string& name : files.names)
		{
			const uint8_t* data = nullptr;
			uint32_t size = 0;
			archive.Find(name.c_str(), data, size);
			sum += size;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * kFileCount);
}
BENCHMARK(ArchiveLookupAll)->Unit(benchmark::kMicrosecond);

// The same files read one by one from the folder into a buffer.
void FolderLoadAll(benchmark::State& state)
{
	Fixture& files = Files();
	std::vector<char> buffer(8192);
	for (auto _ : state)
	{
		uint64_t sum = 0;
		for (const std::string& path : files.filePaths)
		{
			FILE* file = Vyr_FileOpen(path.c_str(), "rb");
			const size_t size = Vyr_FileRead(buffer.data(), 1, buffer.size(), file);
			Vyr_FileClose(file);
			sum += uint8_t(buffer[0]) + uint8_t(buffer[size - 1]) + size;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * kFileCount);
}
BENCHMARK(FolderLoadAll)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
	return VyrBench::RunInterleaved(argc, argv);
}
