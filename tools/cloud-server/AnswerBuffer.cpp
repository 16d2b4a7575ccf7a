#include "AnswerBuffer.h"

#include "CloudError.h"

#include <unistd.h>

namespace Cloud
{

AnswerBuffer::AnswerBuffer(std::filesystem::path spillFolder, std::size_t memoryBytes, std::size_t limitBytes) :
	spillFolder_(std::move(spillFolder)),
	memoryBytes_(memoryBytes),
	limitBytes_(limitBytes)
{
}

AnswerBuffer::~AnswerBuffer() = default;

bool AnswerBuffer::append(std::string_view bytes)
{
	if (size_ + bytes.size() > limitBytes_)
	{
		return false;
	}
	if (!file_ && memory_.size() + bytes.size() > memoryBytes_)
	{
		spill();
	}
	if (file_)
	{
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
	file_.reset();
	memory_.clear();
	memory_.shrink_to_fit();
	size_ = 0;
}

int AnswerBuffer::takeFile()
{
	if (!file_ || ::lseek(file_->descriptor(), 0, SEEK_SET) != 0)
	{
		return -1;
	}
	const int descriptor = file_->release();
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
