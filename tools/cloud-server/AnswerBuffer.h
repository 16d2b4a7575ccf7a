// An answer being built: its bytes stay in memory up to a threshold and then go to an unnamed file
// beside the container, so a large answer costs disk, not memory, and nothing is left after a kill.
// What the spilled answers hold in all is bounded by a budget they share.
#pragma once

#include "UnnamedFile.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Cloud
{

// The bytes every spilled answer may hold on disk, from its spilling until it is sent or dropped.
class SpillBudget
{
public:
	explicit SpillBudget(std::uint64_t limitBytes) :
		limit_(limitBytes)
	{
	}
	// False, taking nothing, when the bytes would pass the limit.
	bool take(std::uint64_t bytes);
	void give(std::uint64_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }
	std::uint64_t used() const { return used_.load(std::memory_order_relaxed); }

private:
	const std::uint64_t limit_;
	std::atomic<std::uint64_t> used_{0};
};

class AnswerBuffer
{
public:
	// Without a budget a spilled answer is bounded by its own limit alone.
	AnswerBuffer(std::filesystem::path spillFolder, std::size_t memoryBytes, std::size_t limitBytes,
		SpillBudget* budget = nullptr);
	~AnswerBuffer();
	AnswerBuffer(const AnswerBuffer&) = delete;
	AnswerBuffer& operator=(const AnswerBuffer&) = delete;

	// False, keeping nothing more, once the answer would pass the limit or the spilled answers' budget.
	bool append(std::string_view bytes);
	// The last refused append found the budget spent, not the answer too large.
	bool outOfRoom() const { return outOfRoom_; }
	// Drops everything, so an error can replace a partial answer.
	void clear();

	std::uint64_t size() const { return size_; }
	bool inFile() const { return file_ != nullptr; }
	const std::string& text() const { return memory_; }
	// The file, rewound, for the caller to own with the budget's bytes it holds (given back by the
	// caller once the file is done with); -1 when the bytes are in memory.
	int takeFile(std::uint64_t& heldBytes);

private:
	void spill();
	bool hold(std::uint64_t bytes);

	const std::filesystem::path spillFolder_;
	const std::size_t memoryBytes_;
	const std::size_t limitBytes_;
	std::string memory_;
	std::uint64_t size_ = 0;
	std::unique_ptr<UnnamedFile> file_;
	SpillBudget* const budget_;
	std::uint64_t held_ = 0;
	bool outOfRoom_ = false;
};

} // namespace Cloud
