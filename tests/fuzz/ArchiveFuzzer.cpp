// Opens the input as a resource archive and looks up each of its entries and the main
// chunk, as the runtime and the player do at start-up.
#include "Archive/Vyr_Archive.h"
#include "Core/Vyr_Log.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

// A damaged archive is reported on every input; the reports would drown the fuzzer's own.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	Vyr_LogDisable();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The archive maps a file: the input becomes one in memory.
	const int descriptor = memfd_create("archive", MFD_CLOEXEC);
	if (descriptor < 0 || write(descriptor, data, size) != ssize_t(size))
	{
		if (descriptor >= 0)
		{
			close(descriptor);
		}
		return 0;
	}
	const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
	Vyr_Allocator* allocator = Vyr_AllocatorCreate();
	{
		Vyr::Archive archive(allocator, path.c_str());
		const uint8_t* record = nullptr;
		uint32_t recordSize = 0;
		archive.Find("main.lu", record, recordSize);
		for (uint32_t i = 0; i < archive.GetCount(); ++i)
		{
			const Vyr::Archive::Entry& entry = archive.GetEntry(i);
			const std::string name(entry.name, entry.nameLength);
			if (archive.Find(name.c_str(), record, recordSize) == Vyr::Archive::kFound && recordSize > 0)
			{
				volatile uint8_t last = record[recordSize - 1];
				(void)last;
			}
		}
	}
	Vyr_AllocatorDestroy(allocator);
	close(descriptor);
	return 0;
}
