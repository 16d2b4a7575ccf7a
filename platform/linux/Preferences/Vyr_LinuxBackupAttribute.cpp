/*
 * Stores and reads a one-byte flag in an extended attribute of the file itself, turning errno into
 * the result's message. Both methods refuse a missing path before any system call.
 */
#include "linux/Preferences/Vyr_LinuxBackupAttribute.h"

#include "Core/Vyr_Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/xattr.h>

namespace Vyr
{

const char LinuxBackupAttribute::kAttributeName[] = "user.com.apple.MobileBackup";

namespace
{

std::string ErrnoMessage(int error)
{
	char message[256];
	std::snprintf(message, sizeof(message), "errno %d: %s", error, std::strerror(error));
	return message;
}

void ReportUnsupported(const char* path, int error)
{
	if (error == ENOTSUP)
	{
		Vyr_Log(
			"WARNING: the file system of '%s' has no user extended attributes, so it keeps no backup flag.\n", path);
	}
}

} // namespace

OperationResult LinuxBackupAttribute::SetExcludedFromBackup(const char* path, bool excluded)
{
	if (!path || !*path)
	{
		return OperationResult::FailedWith(static_cast<const char*>(nullptr));
	}
	const unsigned char byte = excluded ? 1 : 0;
	if (::setxattr(path, kAttributeName, &byte, 1, 0) != 0)
	{
		// Copied at once, because the logging below may overwrite errno.
		const int error = errno;
		ReportUnsupported(path, error);
		return OperationResult::FailedWith(ErrnoMessage(error).c_str());
	}
	return OperationResult::kSucceeded;
}

TypedResult<bool> LinuxBackupAttribute::IsBackedUp(const char* path)
{
	if (!path || !*path)
	{
		return TypedResult<bool>::FailedWith(static_cast<const char*>(nullptr));
	}
	unsigned char byte = 0;
	if (::getxattr(path, kAttributeName, &byte, 1) < 0)
	{
		const int error = errno;
		// ENODATA means the file lacks the attribute, which is an answer and not a failure.
		if (error != ENODATA)
		{
			ReportUnsupported(path, error);
			return TypedResult<bool>::FailedWith(ErrnoMessage(error).c_str());
		}
		byte = 0;
	}
	// An attribute with an empty value leaves byte at 0 and so also reads as backed up.
	return TypedResult<bool>::SucceededWith(byte == 0);
}

} // namespace Vyr
