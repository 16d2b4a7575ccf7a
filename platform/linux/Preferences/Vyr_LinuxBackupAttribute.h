// The per-file backup flag behind native.setSync and native.getSync, kept in a user
// extended attribute: one byte, 1 when the file is excluded from backups.
#pragma once

#include "Core/Vyr_OperationResult.h"

namespace Vyr
{

class LinuxBackupAttribute
{
public:
	static const char kAttributeName[];

	// Failures carry "errno %d: %s"; a null or empty path fails without a message.
	static OperationResult SetExcludedFromBackup(const char* path, bool excluded);
	// True when the file is backed up; a file without the attribute is.
	static TypedResult<bool> IsBackedUp(const char* path);
};

} // namespace Vyr
