// An answer being built: its bytes stay in memory up to a threshold and then go to an unnamed file
// beside the container, so a large answer costs disk, not memory, and nothing is left after a kill.
#pragma once

#include "UnnamedFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Cloud
{

class AnswerBuffer
{
public:
	AnswerBuffer(std::filesystem::path spillFolder, std::size_t memoryBytes, std::size_t limitBytes);
	~AnswerBuffer();
	AnswerBuffer(const AnswerBuffer&) = delete;
	AnswerBuffer& operator=(const AnswerBuffer&) = delete;

	// False, keeping nothing more, once the answer would pass the limit.
	bool append(std::string_view bytes);
	// Drops everything, so an error can replace a partial answer.
	void clear();

	std::uint64_t size() const { return size_; }
	bool inFile() const { return file_ != nullptr; }
	const std::string& text() const { return memory_; }
	// The file, rewound, for the caller to own; -1 when the bytes are in memory.
	int takeFile();

private:
	void spill();

	const std::filesystem::path spillFolder_;
	const std::size_t memoryBytes_;
	const std::size_t limitBytes_;
	std::string memory_;
	std::uint64_t size_ = 0;
	std::unique_ptr<UnnamedFile> file_;
};

} // namespace Cloud
