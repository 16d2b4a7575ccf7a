// Vyr::LinuxFontLibrary: the process's fonts. Families and PostScript names are looked up
// through fontconfig, accepting only exact matches (fontconfig would always offer a nearest
// font); font files of a game are registered with fontconfig for the life of the process,
// and the registry remembers which PostScript name a file path gave.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vyr
{

class LinuxFontFace;

class LinuxFontLibrary
{
public:
	static LinuxFontLibrary& Shared();

	static constexpr const char* kSystemFamily = "DejaVu Sans";

	// The regular (kind 0) or bold (kind 1) system face; null only when no font is installed.
	std::shared_ptr<LinuxFontFace> SystemFace(bool bold);
	// The face whose PostScript name, full name or family (its regular style) is exactly name.
	std::shared_ptr<LinuxFontFace> FindFace(const std::string& name);
	// The face of a file; null when it cannot be opened.
	std::shared_ptr<LinuxFontFace> OpenFile(const std::string& file, int index);
	// A face that has a glyph for the code point, for text the chosen face cannot show.
	std::shared_ptr<LinuxFontFace> FallbackFace(unsigned codepoint);

	// Makes the file's fonts known for this process; false with a reason when that fails.
	bool RegisterFile(const std::string& file, std::string& error);
	bool IsRegistered(const std::string& file) const { return fRegisteredFiles.count(file) > 0; }

	// The registry: the PostScript name found for a font-file path without its extension.
	const std::string* RegisteredName(const std::string& basePath) const;
	void RecordName(const std::string& basePath, const std::string& postScriptName);

	// The installed families, sorted, each with its faces' PostScript names, sorted.
	std::vector<std::pair<std::string, std::vector<std::string>>> Families();

	void* GetFreeType() const { return fFreeType; }
	// How many font files were opened; the registry's promise is that a known name opens none.
	int GetFileOpenCount() const { return fFileOpenCount; }

private:
	LinuxFontLibrary();
	std::shared_ptr<LinuxFontFace> Lookup(const char* object, const std::string& value, bool bold);

	void* fFreeType = nullptr;
	int fFileOpenCount = 0;
	std::map<std::string, std::shared_ptr<LinuxFontFace>> fFaces;
	std::map<std::string, std::string> fNamesByPath;
	std::set<std::string> fRegisteredFiles;
	std::map<unsigned, std::shared_ptr<LinuxFontFace>> fFallbacks;
};

} // namespace Vyr
