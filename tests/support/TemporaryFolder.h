// A fresh folder under TMPDIR (or /tmp) for one test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// Makes a fresh folder under TMPDIR (or /tmp) whose name starts with prefix; removing it is
// the caller's part (TemporaryFolder below does it).
inline std::filesystem::path MakeTemporaryFolder(const std::string& prefix)
{
	const char* root = std::getenv("TMPDIR");
	std::string pattern = std::string(root && *root ? root : "/tmp") + "/" + prefix + "-XXXXXX";
	if (!::mkdtemp(pattern.data()))
	{
		throw std::runtime_error("cannot make a temporary folder");
	}
	return pattern;
}

class TemporaryFolder
{
public:
	// The folder's name starts with prefix.
	explicit TemporaryFolder(const char* prefix = "vyr-test") :
		fPath(MakeTemporaryFolder(prefix).string())
	{
	}
	~TemporaryFolder() { std::filesystem::remove_all(fPath); }

	TemporaryFolder(const TemporaryFolder&) = delete;
	TemporaryFolder& operator=(const TemporaryFolder&) = delete;

	const std::string& Path() const { return fPath; }
	std::string PathFor(const std::string& name) const { return fPath + "/" + name; }

	static std::string Read(const std::string& path)
	{
		std::ifstream stream(path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
	}

	static void Write(const std::string& path, const std::string& contents)
	{
		std::ofstream stream(path, std::ios::binary | std::ios::trunc);
		stream << contents;
	}

	size_t CountEntries() const
	{
		return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(fPath), {}));
	}

private:
	std::string fPath;
};
