/*
 * Checks the backup exclusion flag, which is kept as a one-byte extended attribute on the file
 * itself. Each test sets the flag through LinuxBackupAttribute and reads it back through the same
 * class or straight from the system. File systems differ in their support for user attributes, so
 * two tests first probe with a throwaway attribute and skip when the conditions they need are
 * absent. Failures must carry the errno number and its text, except for null or empty paths, whose
 * message is empty.
 */
#include "support/TemporaryFolder.h"
#include "linux/Preferences/Vyr_LinuxBackupAttribute.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/xattr.h>

namespace
{

using Vyr::LinuxBackupAttribute;

// The file must already exist, because the probe writes a real attribute to it and then removes
// it. Any failure to write counts as no support, whatever the errno.
bool HasUserAttributes(const std::string& path)
{
	const char probe = 0;
	if (::setxattr(path.c_str(), "user.vyr-probe", &probe, 1, 0) != 0)
	{
		return false;
	}
	::removexattr(path.c_str(), "user.vyr-probe");
	return true;
}

TEST(LinuxBackupAttributeTest, FlagIsKeptInTheFile)
{
	TemporaryFolder folder;
	const std::string path = folder.Path() + "/save.dat";
	TemporaryFolder::Write(path, "data");
	if (!HasUserAttributes(path))
	{
		GTEST_SKIP() << "the temporary folder's file system has no user extended attributes";
	}

	// A file that never had the attribute counts as backed up, and the missing attribute is not an
	// error.
	const auto fresh = LinuxBackupAttribute::IsBackedUp(path.c_str());
	ASSERT_TRUE(fresh.HasSucceeded()) << fresh.GetMessage();
	EXPECT_TRUE(fresh.GetValue());

	ASSERT_TRUE(LinuxBackupAttribute::SetExcludedFromBackup(path.c_str(), true).HasSucceeded());
	// Starting from 0xFF shows that the 1 was really read from the file. The buffer holds one
	// byte, so a longer stored value would make getxattr return -1 instead of the length 1.
	unsigned char byte = 0xFF;
	ASSERT_EQ(::getxattr(path.c_str(), LinuxBackupAttribute::kAttributeName, &byte, 1), 1);
	EXPECT_EQ(byte, 1);
	EXPECT_FALSE(LinuxBackupAttribute::IsBackedUp(path.c_str()).GetValue());

	ASSERT_TRUE(LinuxBackupAttribute::SetExcludedFromBackup(path.c_str(), false).HasSucceeded());
	EXPECT_TRUE(LinuxBackupAttribute::IsBackedUp(path.c_str()).GetValue());
	EXPECT_EQ(TemporaryFolder::Read(path), "data");
}

TEST(LinuxBackupAttributeTest, FailuresCarryTheSystemError)
{
	TemporaryFolder folder;
	const std::string missing = folder.Path() + "/missing";
	const auto set = LinuxBackupAttribute::SetExcludedFromBackup(missing.c_str(), true);
	EXPECT_TRUE(set.HasFailed());
	EXPECT_EQ(std::string(set.GetMessage()), "errno " + std::to_string(ENOENT) + ": No such file or directory");
	EXPECT_TRUE(LinuxBackupAttribute::IsBackedUp(missing.c_str()).HasFailed());

	// Both paths are refused with an empty message rather than an errno text, unlike the missing
	// file above.
	for (const char* path : {static_cast<const char*>(nullptr), ""})
	{
		const auto empty = LinuxBackupAttribute::SetExcludedFromBackup(path, true);
		EXPECT_TRUE(empty.HasFailed());
		EXPECT_STREQ(empty.GetMessage(), "");
		EXPECT_TRUE(LinuxBackupAttribute::IsBackedUp(path).HasFailed());
	}
}

TEST(LinuxBackupAttributeTest, FileSystemsWithoutAttributesSaySo)
{
	// procfs files take no user attributes.
	const char* path = "/proc/version";
	const char probe = 0;
	// Only ENOTSUP gives the condition under test. Any other error, such as a refused permission,
	// would reach the class as a different errno and break the expected text, so the test is
	// skipped.
	if (::setxattr(path, "user.vyr-probe", &probe, 1, 0) == 0 || errno != ENOTSUP)
	{
		GTEST_SKIP() << "no file system without user attributes to try";
	}
	const std::string expected = "errno " + std::to_string(ENOTSUP) + ": Operation not supported";
	const auto set = LinuxBackupAttribute::SetExcludedFromBackup(path, true);
	EXPECT_TRUE(set.HasFailed());
	EXPECT_EQ(std::string(set.GetMessage()), expected);
	const auto get = LinuxBackupAttribute::IsBackedUp(path);
	EXPECT_TRUE(get.HasFailed());
	EXPECT_EQ(std::string(get.GetMessage()), expected);
}

} // namespace
