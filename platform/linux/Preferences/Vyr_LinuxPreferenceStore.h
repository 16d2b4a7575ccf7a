// The app's preferences on Linux: one versioned file in the app's data folder that
// keeps each value's type and is replaced atomically on every write.
#pragma once

#include "Core/Vyr_OperationResult.h"
#include "Preferences/Vyr_PreferenceCollection.h"
#include "Preferences/Vyr_PreferenceValueResult.h"

#include <map>
#include <string>

namespace Vyr
{

class LinuxPreferenceStore
{
public:
	static const char kFileName[];
	// The only category kept, as on every platform of the engine.
	static const char kAppCategory[];
	// The per-install identifier's key in the app category.
	static const char kInstallIdentifierKey[];

	// The file lives in the given folder, created with its parents on the first write.
	explicit LinuxPreferenceStore(const std::string& folder);
	LinuxPreferenceStore(const LinuxPreferenceStore&) = delete;
	LinuxPreferenceStore& operator=(const LinuxPreferenceStore&) = delete;
	virtual ~LinuxPreferenceStore();

	PreferenceValueResult GetPreference(const char* category, const char* key);
	OperationResult SetPreferences(const char* category, const PreferenceCollection& values);
	OperationResult DeletePreferences(const char* category, const char** keys, unsigned count);

	// "OrvaneID": a UUID text made and saved on first use, the same in every later run.
	TypedResult<SharedPtr<std::string>> GetInstallIdentifier();

	const std::string& GetFilePath() const { return fFilePath; }

private:
	using Values = std::map<std::string, PreferenceValue>;

	// Reads the file once; a damaged or foreign file is reported and never written over.
	OperationResult Load();
	bool Save(std::string& reason);

	std::string fFolder;
	std::string fFilePath;
	bool fIsLoaded;
	std::string fReportedLoadFailure;
	std::map<std::string, Values> fCategories;
};

} // namespace Vyr
