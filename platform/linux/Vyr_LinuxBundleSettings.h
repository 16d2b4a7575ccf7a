// Vyr::LinuxBundleSettings: the app's settings keys on Linux (supported orientations, the
// content orientation, URL types, background modes ...), read from the "plist" table of
// the settings in the game's build.settings, which stands in for the app bundle's settings.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Vyr
{

struct BundleValue
{
	enum Kind
	{
		kNone,
		kString,
		kBoolean,
		kNumber,
		kArray,
		kDictionary,
	};
	Kind kind = kNone;
	std::string text;
	bool flag = false;
	double number = 0;
	std::vector<BundleValue> items;
	std::map<std::string, BundleValue> fields;

	// The field's value, or null; null for anything but a dictionary.
	const BundleValue* Find(const std::string& key) const;
	bool IsString() const { return kind == kString; }
	bool IsArray() const { return kind == kArray; }
};

class LinuxBundleSettings
{
public:
	// Reads build.settings from the folder; a missing file leaves no settings, a file that
	// does not run leaves none and says why in a log line.
	void Load(const std::string& folder);
	// Keys from a Lua chunk that sets "settings"; for tests.
	bool LoadSource(const std::string& source, std::string& error);

	// Null when the key is not set.
	const BundleValue* Get(const char* key) const { return fRoot.Find(key); }
	// A boolean setting, false when missing or of another kind.
	bool GetBoolean(const char* key) const;

private:
	BundleValue fRoot;
};

} // namespace Vyr
