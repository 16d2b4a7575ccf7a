/*
 * Creates a file in a folder, fills it, and either gives it its final name or hands its descriptor
 * over. standIn_ decides the path taken: while it is empty the file has no name and is linked into
 * place, otherwise a temporary name is renamed or unlinked.
 */
#include "UnnamedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace Cloud
{

UnnamedFile::UnnamedFile(const std::filesystem::path& folder)
{
	descriptor_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
	if (descriptor_ >= 0)
	{
		return;
	}
	standIn_ = (folder / ".incoming-XXXXXX").string();
	descriptor_ = ::mkostemp(standIn_.data(), O_CLOEXEC);
	if (descriptor_ < 0)
	{
		throw std::system_error(errno, std::generic_category(), "cannot make a file in " + folder.string());
	}
}

UnnamedFile::~UnnamedFile()
{
	if (!standIn_.empty())
	{
		::unlink(standIn_.c_str());
	}
	if (descriptor_ >= 0)
	{
		::close(descriptor_);
	}
}

bool UnnamedFile::write(const char* data, std::size_t size)
{
	while (size > 0)
	{
		const ssize_t written = ::write(descriptor_, data, size);
		// Interrupted by a signal before anything was written, so the same bytes are tried again.
		if (written < 0 && errno == EINTR)
		{
			continue;
		}
		if (written <= 0)
		{
			return false;
		}
		data += written;
		size -= static_cast<std::size_t>(written);
	}
	return true;
}

bool UnnamedFile::name(const std::filesystem::path& target)
{
	if (!standIn_.empty())
	{
		const bool renamed = ::rename(standIn_.c_str(), target.c_str()) == 0;
		if (renamed)
		{
			standIn_.clear();
		}
		return renamed;
	}
	// The /proc entry is a symlink to the open file; AT_SYMLINK_FOLLOW makes linkat() link the
	// file it leads to.
	const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
	return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0 || errno == EEXIST;
}

int UnnamedFile::release()
{
	if (!standIn_.empty())
	{
		::unlink(standIn_.c_str());
		standIn_.clear();
	}
	// The -1 left behind keeps the destructor from closing the caller's descriptor.
	return std::exchange(descriptor_, -1);
}

} // namespace Cloud
