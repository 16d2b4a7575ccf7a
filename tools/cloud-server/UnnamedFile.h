// A file with no name until it is complete, so that a server killed while writing it leaves nothing
// behind. Where the file system has no unnamed files, a hidden named one stands in.
#pragma once

#include <filesystem>
#include <string>

namespace Cloud
{

class UnnamedFile
{
public:
	// Throws std::system_error when no file can be made in the folder.
	explicit UnnamedFile(const std::filesystem::path& folder);
	~UnnamedFile();
	UnnamedFile(const UnnamedFile&) = delete;
	UnnamedFile& operator=(const UnnamedFile&) = delete;

	int descriptor() const { return descriptor_; }
	bool write(const char* data, std::size_t size);
	// Gives the file its name; an existing file of that name stays. False when it cannot.
	bool name(const std::filesystem::path& target);
	// The descriptor for the caller to own and close.
	int release();

private:
	int descriptor_ = -1;
	// The stand-in's name; empty for an unnamed file.
	std::string standIn_;
};

} // namespace Cloud
