/*
 * Collects an answer in memory and moves it to an unnamed file once it outgrows the memory
 * threshold. Bytes are reserved in the shared budget before they are written to the file, and
 * held_ records what this buffer owes. clear gives that back, while takeFile passes file and debt
 * to the caller.
 */
#include "AnswerBuffer.h"

#include "CloudError.h"

#include <unistd.h>

namespace Cloud
{

bool SpillBudget::take(std::uint64_t bytes)
{
	std::uint64_t used = used_.load(std::memory_order_relaxed);
	do
	{
		// Subtracting from the limit avoids an overflow in used + bytes: with limit 100 and used
		// 70, taking 40 is refused because 70 > 60. A failed exchange reloads used, so the test
		// runs again.
		if (bytes > limit_ || used > limit_ - bytes)
		{
			return false;
		}
	} while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
	return true;
}

AnswerBuffer::AnswerBuffer(std::filesystem::path spillFolder, std::size_t memoryBytes, std::size_t limitBytes,
	SpillBudget* budget) :
	spillFolder_(std::move(spillFolder)),
	memoryBytes_(memoryBytes),
	limitBytes_(limitBytes),
	budget_(budget)
{
}

AnswerBuffer::~AnswerBuffer()
{
	clear();
}

bool AnswerBuffer::hold(std::uint64_t bytes)
{
	if (budget_ && !budget_->take(bytes))
	{
		outOfRoom_ = true;
		return false;
	}
	held_ += bytes;
	return true;
}

bool AnswerBuffer::append(std::string_view bytes)
{
	if (size_ + bytes.size() > limitBytes_)
	{
		return false;
	}
	if (!file_ && memory_.size() + bytes.size() > memoryBytes_)
	{
		// With a threshold of 10, 8 bytes in memory and 5 arriving, the 8 are reserved and moved,
		// then the 5 are reserved and written.
		if (!hold(memory_.size()))
		{
			return false;
		}
		spill();
	}
	if (file_)
	{
		if (!hold(bytes.size()))
		{
			return false;
		}
		if (!file_->write(bytes.data(), bytes.size()))
		{
			throw CloudError(ErrorCode::internalError, "Cannot hold the answer");
		}
	}
	else
	{
		memory_.append(bytes);
	}
	size_ += bytes.size();
	return true;
}

void AnswerBuffer::clear()
{
	if (budget_)
	{
		budget_->give(held_);
	}
	held_ = 0;
	file_.reset();
	memory_.clear();
	memory_.shrink_to_fit();
	size_ = 0;
}

int AnswerBuffer::takeFile(std::uint64_t& heldBytes)
{
	heldBytes = 0;
	if (!file_ || ::lseek(file_->descriptor(), 0, SEEK_SET) != 0)
	{
		return -1;
	}
	const int descriptor = file_->release();
	heldBytes = held_;
	// Zeroed before clear, or the bytes would be given back here and again by the caller.
	held_ = 0;
	clear();
	return descriptor;
}

void AnswerBuffer::spill()
{
	try
	{
		file_ = std::make_unique<UnnamedFile>(spillFolder_);
	}
	catch (const std::system_error&)
	{
		throw CloudError(ErrorCode::internalError, "Cannot hold the answer");
	}
	if (!file_->write(memory_.data(), memory_.size()))
	{
		throw CloudError(ErrorCode::internalError, "Cannot hold the answer");
	}
	memory_.clear();
	memory_.shrink_to_fit();
}

} // namespace Cloud
