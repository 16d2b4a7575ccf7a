// The preference store's file: a header line with the format's name and version, then
// JSON in which every value keeps its type code. Anything without our header is refused.
#pragma once

#include "Preferences/Vyr_PreferenceValue.h"

#include <map>
#include <string>

namespace Vyr
{

class LinuxPreferenceFile
{
public:
	using Values = std::map<std::string, PreferenceValue>;
	using Categories = std::map<std::string, Values>;

	static const char kHeader[];

	static std::string Encode(const Categories& categories);
	// False with the reason when the text is not a complete, valid file of this format.
	static bool Decode(const std::string& text, Categories& categories, std::string& reason);

	// Writes a temporary file beside the path, flushes it to disk, renames it over the
	// path and flushes the folder, so that the path holds the old or the new contents. The
	// temporary file is locked while it is written.
	static bool WriteAtomically(const std::string& path, const std::string& contents, std::string& reason);
	// Removes the temporary files that writes of the path left when they were interrupted;
	// one that a running write holds locked stays.
	static void RemoveAbandonedTemporaries(const std::string& path);
	// False with the reason when the file exists but cannot be read; a missing file reads as absent.
	static bool Read(const std::string& path, bool& exists, std::string& contents, std::string& reason);
};

} // namespace Vyr
