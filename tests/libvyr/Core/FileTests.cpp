/*
 * Tests the file functions against a real file system, from copying and writing to directory
 * trees, memory mapping and stdio wrappers. SetUp gives each test a new temporary directory, Path
 * builds names inside it, and Write and Read use standard streams, so contents are made and
 * checked independently of the functions under test. A log sink gathers messages in fLog, where
 * tests search for the reason of a failure; copy failures are read from captured standard output
 * instead. TearDown removes the sink and then the directory tree.
 */
#include "Core/Vyr_File.h"
#include "Core/Vyr_Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

class FileTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// Must be a writable array: the call puts the final name into it, and fRoot is read from
		// it afterwards.
		char pathTemplate[] = "/tmp/vyr-file-XXXXXX";
		ASSERT_NE(Vyr_MakeTemporaryDirectory(pathTemplate), nullptr);
		fRoot = pathTemplate;
		Vyr_LogSetSink(
			[](void* userData, Vyr_LogOutputMode, const char* text)
			{
				// Messages are joined without a separator, so tests search fLog for a part of the
				// text and do not compare it whole.
				static_cast<std::string*>(userData)->append(text);
			},
			&fLog);
	}

	void TearDown() override
	{
		// The sink holds a pointer to fLog, which dies with the fixture, so it has to go before
		// the test object does.
		Vyr_LogSetSink(nullptr, nullptr);
		chmod(fRoot.c_str(), 0755);
		Vyr_DeleteDirectory(fRoot.c_str());
	}

	std::string Path(const std::string& name) const { return fRoot + "/" + name; }

	static void Write(const std::string& path, const std::string& contents)
	{
		// The unnamed stream is destroyed at the end of this statement, which flushes and closes
		// the file before the next call looks at it.
		std::ofstream(path, std::ios::binary) << contents;
	}

	static std::string Read(const std::string& path)
	{
		std::ifstream in(path, std::ios::binary);
		std::stringstream contents;
		// A missing file and an empty one both come back as "", so a test that cares about the
		// difference checks existence separately.
		contents << in.rdbuf();
		return contents.str();
	}

	std::string fRoot;
	std::string fLog;
};

TEST_F(FileTest, CopyEmptyAndMultiChunkFiles)
{
	Write(Path("empty"), "");
	EXPECT_TRUE(Vyr_CopyFile(Path("empty").c_str(), Path("empty-copy").c_str()));
	EXPECT_TRUE(Vyr_FileExists(Path("empty-copy").c_str()));
	EXPECT_EQ(Read(Path("empty-copy")), "");

	// 1025 is one more than 1024, so a copy working in blocks of 1024 bytes ends with a partial
	// block of one byte.
	std::string data(1025, '\0');
	for (size_t i = 0; i < data.size(); ++i)
	{
		// The values wrap at 256 and run through every byte value, zeros included (i = 256 gives
		// 1792, which is 0 as a byte), so a copy that stopped at a zero byte would show.
		data[i] = char(i * 7);
	}
	Write(Path("big"), data);
	EXPECT_TRUE(Vyr_CopyFile(Path("big").c_str(), Path("big-copy").c_str()));
	EXPECT_EQ(Read(Path("big-copy")), data);
}

TEST_F(FileTest, CopyFailuresSayWhy)
{
	testing::internal::CaptureStdout();
	EXPECT_FALSE(Vyr_CopyFile(Path("missing").c_str(), Path("out").c_str()));
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		"Vyr_CopyFile: failed to open '" + Path("missing") + "' for reading\n");
	// A source that cannot be opened must not leave an empty destination behind.
	EXPECT_FALSE(Vyr_FileExists(Path("out").c_str()));

	Write(Path("source"), "abc");
	testing::internal::CaptureStdout();
	EXPECT_FALSE(Vyr_CopyFile(Path("source").c_str(), Path("no/such/dir").c_str()));
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		"Vyr_CopyFile: failed to open '" + Path("no/such/dir") + "' for writing\n");
}

TEST_F(FileTest, CopyToFullDeviceFails)
{
	// On Linux this device opens normally but fails each write for lack of space, which reaches
	// the error path after a successful open.
	if (access("/dev/full", W_OK) != 0)
	{
		GTEST_SKIP() << "no /dev/full";
	}
	Write(Path("source"), std::string(3000, 'x'));
	EXPECT_FALSE(Vyr_CopyFile(Path("source").c_str(), "/dev/full"));
}

TEST_F(FileTest, WriteFileReportsOnlyCompleteWrites)
{
	const char data[] = "hello";
	EXPECT_EQ(Vyr_WriteFile(Path("hello").c_str(), data, 5), 5);
	EXPECT_EQ(Read(Path("hello")), "hello");
	// A zero-length write still truncates the file. Its result of 0 equals the failure result, so
	// the return value alone does not tell them apart.
	EXPECT_EQ(Vyr_WriteFile(Path("hello").c_str(), data, 0), 0);
	EXPECT_EQ(Read(Path("hello")), "");

	EXPECT_EQ(Vyr_WriteFile(Path("missing/dir/file").c_str(), data, 5), 0);
	EXPECT_NE(fLog.find("Vyr_WriteFile: failed to open '" + Path("missing/dir/file") + "'"), std::string::npos);

	EXPECT_EQ(Vyr_WriteFile(Path("bad").c_str(), data, -1), 0);
	EXPECT_EQ(Vyr_WriteFile(Path("bad").c_str(), nullptr, 3), 0);
	EXPECT_EQ(Vyr_WriteFile(nullptr, data, 3), 0);

	if (access("/dev/full", W_OK) == 0)
	{
		// Drops the earlier messages, so the search below can match only this write.
		fLog.clear();
		EXPECT_EQ(Vyr_WriteFile("/dev/full", data, 5), 0);
		EXPECT_NE(fLog.find("Vyr_WriteFile: failed to write '/dev/full'"), std::string::npos);
	}
}

TEST_F(FileTest, MakeDirectoryCreatesParents)
{
	std::string deep = Path("a/b/c");
	EXPECT_TRUE(Vyr_MakeDirectory(deep.c_str()));
	EXPECT_TRUE(Vyr_IsDirectory(Path("a").c_str()));
	EXPECT_TRUE(Vyr_IsDirectory(deep.c_str()));
	// A directory that already exists counts as success, so callers need not check first.
	EXPECT_TRUE(Vyr_MakeDirectory(deep.c_str()));
	EXPECT_TRUE(Vyr_MakeDirectory((Path("x/y") + "/").c_str()));
	EXPECT_TRUE(Vyr_IsDirectory(Path("x/y").c_str()));
	struct stat status;
	ASSERT_EQ(stat(deep.c_str(), &status), 0);
	// Group and other write bits are dropped before comparing, since the umask may or may not
	// clear them: 0775 and 0755 both pass as 0755.
	EXPECT_EQ(status.st_mode & 0777 & ~0022u, 0755u & ~0022u);
}

TEST_F(FileTest, MakeDirectoryFailsOnFilesInTheWay)
{
	Write(Path("a"), "file");
	EXPECT_FALSE(Vyr_MakeDirectory(Path("a/b/c").c_str()));
	// The message names the whole path asked for, not the component "a" that blocked it.
	EXPECT_NE(fLog.find("Vyr_MakeDirectory: failed to create '" + Path("a/b/c") + "'"), std::string::npos);
	// A file of the asked name is not a directory.
	EXPECT_FALSE(Vyr_MakeDirectory(Path("a").c_str()));
	EXPECT_FALSE(Vyr_MakeDirectory(""));
	EXPECT_FALSE(Vyr_MakeDirectory(nullptr));
	// Refused even for root: the process file system takes no new directories.
	EXPECT_FALSE(Vyr_MakeDirectory("/proc/vyr-no-such-dir/child"));
}

TEST_F(FileTest, MakeDirectoryFailsWithoutPermission)
{
	if (geteuid() == 0)
	{
		GTEST_SKIP() << "permissions do not bind root";
	}
	ASSERT_TRUE(Vyr_MakeDirectory(Path("locked").c_str()));
	// Mode 0555 still lets the directory be listed and entered, but nothing can be created in it.
	chmod(Path("locked").c_str(), 0555);
	EXPECT_FALSE(Vyr_MakeDirectory(Path("locked/inner/deeper").c_str()));
	chmod(Path("locked").c_str(), 0755);
}

TEST_F(FileTest, ListDirectory)
{
	Write(Path("x"), "1");
	Write(Path(".hidden"), "2");
	std::vector<std::string> entries = Vyr_ListDirectory(fRoot.c_str());
	// Directory order is unspecified, so the entries are sorted before comparing. They are full
	// paths and include hidden files, but not "." or "..".
	std::sort(entries.begin(), entries.end());
	EXPECT_EQ(entries, (std::vector<std::string>{Path(".hidden"), Path("x")}));
	EXPECT_TRUE(Vyr_ListDirectory(Path("missing").c_str()).empty());
	EXPECT_TRUE(Vyr_ListDirectory(nullptr).empty());
}

TEST_F(FileTest, DeleteDirectoryRemovesTreeButNotLinkTargets)
{
	ASSERT_TRUE(Vyr_MakeDirectory(Path("tree/sub/deeper").c_str()));
	Write(Path("tree/sub/.hidden"), "h");
	Write(Path("tree/file"), "f");
	ASSERT_TRUE(Vyr_MakeDirectory(Path("elsewhere").c_str()));
	Write(Path("elsewhere/keep"), "k");
	// The link points to a directory outside the tree. Deletion has to remove the link itself and
	// not descend through it, or "elsewhere/keep" would be lost.
	ASSERT_EQ(symlink(Path("elsewhere").c_str(), Path("tree/link").c_str()), 0);

	EXPECT_TRUE(Vyr_DeleteDirectory(Path("tree").c_str()));
	EXPECT_FALSE(Vyr_FileExists(Path("tree").c_str()));
	EXPECT_EQ(Read(Path("elsewhere/keep")), "k");
	EXPECT_FALSE(Vyr_DeleteDirectory(Path("tree").c_str()));
}

TEST_F(FileTest, ExistsCopiesMissingPath)
{
	Write(Path("here"), "");
	char* copy = nullptr;
	EXPECT_TRUE(Vyr_FileExistsOrCopyPath(Path("here").c_str(), &copy));
	// The output pointer is written only when the path is missing; for an existing path it keeps
	// its old value.
	EXPECT_EQ(copy, nullptr);
	EXPECT_FALSE(Vyr_FileExistsOrCopyPath(Path("gone").c_str(), &copy));
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(std::string(copy), Path("gone"));
	// The copy belongs to the caller and is released with free.
	free(copy);
	EXPECT_FALSE(Vyr_FileExistsOrCopyPath(Path("gone").c_str(), nullptr));

	EXPECT_TRUE(Vyr_IsDirectory(fRoot.c_str()));
	EXPECT_FALSE(Vyr_IsDirectory(Path("here").c_str()));
	EXPECT_TRUE(Vyr_DeleteFile(Path("here").c_str()));
	EXPECT_FALSE(Vyr_DeleteFile(Path("here").c_str()));
	EXPECT_STREQ(Vyr_GetTemporaryDirectory(), "/tmp");
}

TEST_F(FileTest, MemoryMapping)
{
	Write(Path("mapped"), "abcd");
	// The descriptor needs write access as well, because a writable mapping of it is made below.
	int descriptor = Vyr_FileDescriptorOpen(Path("mapped").c_str(), O_RDWR, 0);
	ASSERT_GE(descriptor, 0);
	// An empty mapping is refused with null, and so is a bad descriptor further down.
	EXPECT_EQ(Vyr_MemoryMapFile(descriptor, 0, 0, false), nullptr);
	char* bytes = static_cast<char*>(Vyr_MemoryMapFile(descriptor, 0, 4, true));
	ASSERT_NE(bytes, nullptr);
	EXPECT_EQ(std::string(bytes, 4), "abcd");
	bytes[0] = 'z';
	EXPECT_EQ(Vyr_MemorySyncFile(bytes, 4), 0);
	Vyr_MemoryUnmapFile(bytes, 4);
	// Null is accepted by both sync and unmap, so cleanup code may call them after a failed
	// mapping.
	EXPECT_EQ(Vyr_MemorySyncFile(nullptr, 4), 0);
	Vyr_MemoryUnmapFile(nullptr, 4);
	EXPECT_EQ(Vyr_FileDescriptorClose(descriptor), 0);
	EXPECT_EQ(Read(Path("mapped")), "zbcd");
	EXPECT_EQ(Vyr_MemoryMapFile(-1, 0, 4, false), nullptr);
}

TEST_F(FileTest, StreamWrappers)
{
	Write(Path("stream"), "xy");
	FILE* file = Vyr_FileOpen(Path("stream").c_str(), "rb");
	ASSERT_NE(file, nullptr);
	EXPECT_EQ(Vyr_FileGetChar(file), 'x');
	// The pushed-back character replaces 'x' for the next read only; the file itself is unchanged.
	EXPECT_EQ(Vyr_FileUngetChar('q', file), 'q');
	char buffer[4] = {};
	// Four bytes are asked for and two arrive, 'q' and 'y'. The short read sets the end-of-file
	// flag, and the zeroed buffer terminates the string.
	EXPECT_EQ(Vyr_FileRead(buffer, 1, 4, file), 2u);
	EXPECT_STREQ(buffer, "qy");
	EXPECT_NE(Vyr_FileEndOfFile(file), 0);
	Vyr_FileClearError(file);
	EXPECT_EQ(Vyr_FileEndOfFile(file), 0);
	EXPECT_EQ(Vyr_FileSeek(file, 1, SEEK_SET), 0);
	EXPECT_EQ(Vyr_FileTell(file), 1);
	Vyr_FileRewind(file);
	EXPECT_EQ(Vyr_FileTell(file), 0);
	EXPECT_EQ(Vyr_FileError(file), 0);
	EXPECT_EQ(Vyr_FileClose(file), 0);
	EXPECT_EQ(Vyr_FileOpen(Path("none").c_str(), "rb"), nullptr);
	struct stat status;
	EXPECT_EQ(Vyr_FileLinkStatus(Path("stream").c_str(), &status), 0);
	EXPECT_EQ(status.st_size, 2);
}

} // namespace
