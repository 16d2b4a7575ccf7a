// Parses the input as the packages and the menus parse every JSON document they read,
// then copies, compares and writes the tree as they go on to do.
#include "QDJSONCoding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	try
	{
		const nlohmann::json value = QDJSON::parse(Data(data, data + size));
		const nlohmann::json copy = value;
		if (copy != value)
		{
			__builtin_trap();
		}
		QDJSON::encode(copy);
	}
	catch (const JSONDecodingError&)
	{
	}
	return 0;
}
