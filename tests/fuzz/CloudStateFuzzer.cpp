// Reads the input as a file of the cloud layer's persisted state that a kill, a full disk or a hand
// may have damaged: the first byte picks the reader (the key-value store's file, read, rewritten
// and synchronised, or an asset's "Info" attribute as the asset cache reads it), the rest is the
// file.
#include "AssetInfo.h"
#include "KeyValueStore.h"
#include "QDJSONCoding.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

void readKeyValueStore(const std::string& text)
{
	const auto folder = std::filesystem::path(P_tmpdir) / ("vyr-fuzz-cloud-state-" + std::to_string(::getpid()));
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder);
	std::ofstream(folder / "values.json", std::ios::binary) << text;
	Cloud::KeyValueStore store(folder / "values.json");
	for (const auto& [key, value] : store.dictionary())
	{
		if (!Cloud::KeyValueStore::isTypedValue(value))
		{
			__builtin_trap();
		}
	}
	store.set("fuzz", {{"number", 1}});
	store.synchronize();
}

void readAssetInfo(const std::string& text)
{
	std::shared_ptr<AssetInfo> info;
	try
	{
		// The cache takes any failure to read the attribute as no attribute.
		info = assetInfoFromJson(QDJSON::parse(std::string_view(text)));
	}
	catch (const std::exception&)
	{
		return;
	}
	nlohmann::json again;
	to_json(again, *info);
	if (!(*assetInfoFromJson(again) == *info))
	{
		__builtin_trap();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
	{
		return 0;
	}
	const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
	if (data[0] % 2 == 0)
	{
		readKeyValueStore(text);
	}
	else
	{
		readAssetInfo(text);
	}
	return 0;
}
