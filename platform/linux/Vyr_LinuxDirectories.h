// Vyr::LinuxDirectories: where each directory kind of the engine lives on Linux, and the
// full path of a file name in a kind. An empty string stands for "no path".
//
// Resources come from the game folder (or, without one, the executable's folder). The
// app's own folders sit under two per-app roots:
//   data root:  $ORVANE_DATA_ROOT, else ${XDG_DATA_HOME:-~/.local/share}/orvane/APP
//               holding "Documents" and "Application Support";
//   cache root: $ORVANE_CACHE_ROOT, else ${XDG_CACHE_HOME:-~/.cache}/orvane/APP
//               holding "Caches", ".system" and "tmp";
// APP is the application name, by default the game folder's name.
#pragma once

#include <string>

namespace Vyr
{

class LinuxDirectories
{
public:
	static const char kDataRootVariable[]; // "ORVANE_DATA_ROOT"
	static const char kCacheRootVariable[]; // "ORVANE_CACHE_ROOT"

	LinuxDirectories();

	// The game folder; it replaces the executable's folder in resource lookups. Null clears it.
	void SetResourceDirectory(const char* path);
	const std::string& GetResourceDirectoryOverride() const { return fResourceOverride; }
	// The game's resource archive when it is not the folder's "resource.orvane-archive"
	// (a player given the archive file itself); empty for that default.
	void SetArchiveFile(const std::string& path) { fArchiveFile = path; }
	// The folder the resource fall-backs and the plug-ins folder are found in.
	void SetBundleDirectory(const std::string& path) { fBundle = path; }
	void SetApplicationName(const std::string& name) { fApplicationName = name; }
	std::string GetApplicationName() const { return ApplicationName(); }
	// Fixed roots win over the environment; an empty path goes back to it.
	void SetDataRoot(const std::string& path) { fDataRoot = path; }
	void SetCacheRoot(const std::string& path) { fCacheRoot = path; }

	std::string GetDataRoot() const;
	std::string GetCacheRoot() const;

	std::string PathForFile(const char* fileName, int directoryKind, unsigned flags) const;

	std::string PathForResourceFile(const char* fileName) const;
	std::string PathForDocumentsFile(const char* fileName) const;
	std::string PathForTemporaryFile(const char* fileName) const;
	std::string PathForApplicationSupportFile(const char* fileName) const;
	std::string CachesParentDirectory() const;
	std::string PathForPluginsFile(const char* fileName) const;

	// True when the resource file's size in bytes is size.
	bool ValidateAssetFile(const char* fileName, int size) const;

	// The directory for a null or empty name; else the two joined with one "/", the name in
	// its compatibility-decomposed form (NFKD) when it is UTF-8.
	static std::string AppendPathComponent(const char* fileName, const std::string& directory);
	static bool ContainedName(const char* fileName, std::string& contained);

private:
	std::string ResourceDirectory() const;
	std::string ApplicationName() const;
	// The folder, made with its parents when missing; empty when that fails.
	std::string CachesSubdirectory(const char* name) const;
	std::string CreatedFolder(const std::string& path, const char* description) const;

	std::string fResourceOverride;
	std::string fArchiveFile;
	std::string fBundle;
	std::string fApplicationName;
	std::string fDataRoot;
	std::string fCacheRoot;
};

} // namespace Vyr
