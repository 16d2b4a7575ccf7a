// The fuzz input written to a file of this process, for readers that only take a path.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace VyrFuzz
{

inline const std::string& InputFile(const uint8_t* data, size_t size, const char* extension)
{
	static const std::string path = std::string(P_tmpdir) + "/vyr-fuzz-" + std::to_string(getpid()) + extension;
	FILE* file = std::fopen(path.c_str(), "wb");
	if (file == nullptr)
	{
		__builtin_trap();
	}
	std::fwrite(data, 1, size, file);
	std::fclose(file);
	return path;
}

} // namespace VyrFuzz
