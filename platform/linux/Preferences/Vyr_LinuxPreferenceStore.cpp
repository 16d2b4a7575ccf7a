/*
 * Answers preference calls from a table in memory that is loaded from one file at first use and
 * written back whole on each change. The public calls check their arguments, then Load, then work
 * on the "app" category, the one category accepted. A change is made in memory first and undone
 * when Save fails, so memory and file stay in step. GetInstallIdentifier builds on GetPreference
 * and creates its value when none is stored.
 */
#include "linux/Preferences/Vyr_LinuxPreferenceStore.h"

#include "linux/Preferences/Vyr_LinuxPreferenceFile.h"
#include "Core/Vyr_Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/stat.h>

namespace Vyr
{

const char LinuxPreferenceStore::kFileName[] = "preferences.orvane";
const char LinuxPreferenceStore::kAppCategory[] = "app";
const char LinuxPreferenceStore::kInstallIdentifierKey[] = "OrvaneID";

namespace
{

bool IsAppCategory(const char* category)
{
	return category && std::strcmp(category, LinuxPreferenceStore::kAppCategory) == 0;
}

std::string UnsupportedCategoryMessage(const char* category)
{
	return std::string("Category name '") + (category ? category : "") + "' is not supported on this platform.";
}

// Creates the folder and its missing parents, private to the user.
bool MakeFolders(const std::string& folder, std::string& reason)
{
	// Starts at 1 to pass over a leading slash. "/a/b" tries "/a" and then, with end at npos, the
	// whole "/a/b" before the loop ends.
	for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1))
	{
		const std::string part = folder.substr(0, end);
		// EEXIST is the usual case for the parents and no failure.
		if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
		{
			reason = "cannot create the folder '" + part + "': " + std::strerror(errno);
			return false;
		}
		if (end == std::string::npos)
		{
			break;
		}
	}
	return true;
}

// A random (version 4) UUID in upper-case hexadecimal groups.
std::string NewUuidText()
{
	std::random_device source;
	unsigned char bytes[16];
	for (size_t i = 0; i < sizeof(bytes); i += 4)
	{
		const unsigned int word = source();
		for (size_t k = 0; k < 4; ++k)
		{
			bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
		}
	}
	// Puts version 4 in the upper half of byte 6 and the variant bits 10 at the top of byte 8:
	// 0xAB becomes 0x4B, and 0xFF becomes 0xBF.
	bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
	bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
	// 32 digits, 4 hyphens and the terminating zero.
	char text[37];
	std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
		bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10], bytes[11],
		bytes[12], bytes[13], bytes[14], bytes[15]);
	return text;
}

} // namespace

LinuxPreferenceStore::LinuxPreferenceStore(const std::string& folder) :
	fFolder(folder),
	fFilePath(folder + "/" + kFileName),
	fIsLoaded(false)
{
}

LinuxPreferenceStore::~LinuxPreferenceStore() = default;

OperationResult LinuxPreferenceStore::Load()
{
	// After the first success the file is not read again, so edits made to it by another process
	// go unseen and the next save replaces them.
	if (fIsLoaded)
	{
		return OperationResult::kSucceeded;
	}
	// What an interrupted save of an earlier run left goes first.
	LinuxPreferenceFile::RemoveAbandonedTemporaries(fFilePath);
	bool exists = false;
	std::string contents, reason;
	LinuxPreferenceFile::Categories categories;
	if (LinuxPreferenceFile::Read(fFilePath, exists, contents, reason) &&
		(!exists || LinuxPreferenceFile::Decode(contents, categories, reason)))
	{
		// Set on success alone. A failed load is thus tried again by the next call, and since the
		// changing methods stop when Load fails, an unreadable file is never overwritten with an
		// empty table.
		fCategories = std::move(categories);
		fIsLoaded = true;
		fReportedLoadFailure.clear();
		return OperationResult::kSucceeded;
	}
	const std::string message =
		"Failed to access preference storage '" + fFilePath + "': " + reason + ". The file is left as it is.";
	// Every call repeats a failed load, so the same message is logged once and not each time.
	if (message != fReportedLoadFailure)
	{
		Vyr_Log("ERROR: %s\n", message.c_str());
		fReportedLoadFailure = message;
	}
	return OperationResult::FailedWith(message.c_str());
}

// Expects Load to have succeeded, because it replaces the whole file with fCategories. The folders
// are made here, so merely reading creates nothing on disk.
bool LinuxPreferenceStore::Save(std::string& reason)
{
	if (!MakeFolders(fFolder, reason) ||
		!LinuxPreferenceFile::WriteAtomically(fFilePath, LinuxPreferenceFile::Encode(fCategories), reason))
	{
		Vyr_Log("ERROR: cannot save the preferences to '%s': %s\n", fFilePath.c_str(), reason.c_str());
		return false;
	}
	return true;
}

PreferenceValueResult LinuxPreferenceStore::GetPreference(const char* category, const char* key)
{
	if (!IsAppCategory(category))
	{
		return PreferenceValueResult::FailedWith(UnsupportedCategoryMessage(category).c_str());
	}
	if (!key)
	{
		return PreferenceValueResult::FailedWith("Preference key name cannot be nil.");
	}
	const OperationResult loaded = Load();
	if (loaded.HasFailed())
	{
		return PreferenceValueResult::FailedWith(loaded.GetMessageString());
	}
	const Values& values = fCategories[kAppCategory];
	const auto found = values.find(key);
	if (found == values.end())
	{
		return PreferenceValueResult::kPreferenceNotFound;
	}
	return PreferenceValueResult::SucceededWith(found->second);
}

OperationResult LinuxPreferenceStore::SetPreferences(const char* category, const PreferenceCollection& values)
{
	if (!IsAppCategory(category))
	{
		return OperationResult::FailedWith(UnsupportedCategoryMessage(category).c_str());
	}
	const OperationResult loaded = Load();
	if (loaded.HasFailed())
	{
		return loaded;
	}
	Values& stored = fCategories[kAppCategory];
	// What is answered must be what the file holds, so a failed save takes the changes back.
	const Values before = stored;
	int written = 0;
	for (int i = 0; i < values.GetCount(); ++i)
	{
		// A null entry is skipped while the others are still stored. With one null among three,
		// two are saved and the call then reports that not all were written.
		if (const Preference* preference = values.GetByIndex(i))
		{
			stored[preference->GetKeyName()] = preference->GetValue();
			++written;
		}
	}
	std::string reason;
	if (!Save(reason))
	{
		stored = before;
		return OperationResult::FailedWith("Failed to save preferences to storage.");
	}
	if (written < values.GetCount())
	{
		return OperationResult::FailedWith("Failed to write all preferences to storage.");
	}
	return OperationResult::kSucceeded;
}

OperationResult LinuxPreferenceStore::DeletePreferences(const char* category, const char** keys, unsigned count)
{
	if (!IsAppCategory(category))
	{
		return OperationResult::FailedWith(UnsupportedCategoryMessage(category).c_str());
	}
	if (!keys || count == 0)
	{
		return OperationResult::FailedWith("Preference key name array cannot be null or empty.");
	}
	const OperationResult loaded = Load();
	if (loaded.HasFailed())
	{
		return loaded;
	}
	Values& stored = fCategories[kAppCategory];
	const Values before = stored;
	bool changed = false;
	for (unsigned i = 0; i < count; ++i)
	{
		// Null and unknown keys are passed over, so deleting what is not there succeeds.
		if (keys[i] && stored.erase(keys[i]) > 0)
		{
			changed = true;
		}
	}
	std::string reason;
	// Without a real removal the file is not rewritten.
	if (changed && !Save(reason))
	{
		stored = before;
		return OperationResult::FailedWith("Failed to delete preferences from storage.");
	}
	return OperationResult::kSucceeded;
}

TypedResult<SharedPtr<std::string>> LinuxPreferenceStore::GetInstallIdentifier()
{
	using Result = TypedResult<SharedPtr<std::string>>;
	// This call also loads the store, which the direct use of fCategories below relies on.
	const PreferenceValueResult stored = GetPreference(kAppCategory, kInstallIdentifierKey);
	if (stored.HasSucceeded())
	{
		return stored.GetValue().ToString();
	}
	// Only a store that was read and lacks the key may get a new identifier; a failed load must
	// not replace the one the file may hold.
	if (!stored.IsNotFound())
	{
		return Result::FailedWith(stored.GetMessageString());
	}
	Values& values = fCategories[kAppCategory];
	const PreferenceValue identifier(NewUuidText().c_str());
	values[kInstallIdentifierKey] = identifier;
	std::string reason;
	if (!Save(reason))
	{
		// Not kept, so that no run hands out an identifier that the next run would not see.
		values.erase(kInstallIdentifierKey);
		return Result::FailedWith("Failed to save preferences to storage.");
	}
	return identifier.ToString();
}

} // namespace Vyr
