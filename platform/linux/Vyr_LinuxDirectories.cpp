/*
 * Turns a directory kind and a file name into a full path. PathForFile first reduces the name to
 * one that stays inside its directory, then picks the method for the kind; resources are searched
 * for in several places, while the app's own folders are built under the data or cache root and
 * made on first use. Roots are worked out again at each call from the setters, the environment and
 * the application name, so changing one of these moves later paths. An empty string means there is
 * no path.
 */
#include "linux/Vyr_LinuxDirectories.h"

#include "Core/Vyr_File.h"
#include "Core/Vyr_Log.h"
#include "Platform/Vyr_MPlatform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unistd.h>
#include <vector>

namespace Vyr
{

const char LinuxDirectories::kDataRootVariable[] = "ORVANE_DATA_ROOT";
const char LinuxDirectories::kCacheRootVariable[] = "ORVANE_CACHE_ROOT";

namespace
{

const char kResourceBundleName[] = "OrvaneResources.bundle";
const char kArchiveFileName[] = "resource.orvane-archive";
const char kPluginsFolderName[] = "orvane-plugins";
const char kDocumentsFolderName[] = "Documents";
const char kApplicationSupportFolderName[] = "Application Support";
const char kTemporaryFolderName[] = "tmp";
const char kCachesFolderName[] = "Caches";
const char kSystemCachesFolderName[] = ".system";
const char kEngineFolderName[] = "orvane";
const char kDefaultApplicationName[] = "default";

bool Exists(const std::string& path)
{
	return !path.empty() && Vyr_FileExists(path.c_str());
}

std::string Environment(const char* name)
{
	const char* value = getenv(name);
	return value != nullptr ? value : "";
}

// HOME wins, then the user's entry in the password database, and "/tmp" when neither gives a
// folder.
std::string HomeDirectory()
{
	const std::string home = Environment("HOME");
	if (!home.empty())
	{
		return home;
	}
	const struct passwd* user = getpwuid(getuid());
	return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/tmp";
}

// An XDG base directory: the variable when it holds an absolute path, else HOME + fallback.
std::string BaseDirectory(const char* variable, const char* fallback)
{
	const std::string value = Environment(variable);
	return !value.empty() && value[0] == '/' ? value : HomeDirectory() + fallback;
}

std::string ExecutableDirectory()
{
	char path[PATH_MAX];
	const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
	{
		return ".";
	}
	// readlink writes no terminator, so the length it returns marks the end of the text.
	std::string executable(path, size_t(length));
	const size_t slash = executable.rfind('/');
	// For "/player" the slash is at 0 and the part before it would be empty, hence the special
	// case for the root.
	return slash == 0 ? "/" : executable.substr(0, slash);
}

// The NFKD form of UTF-8 text; text that is not UTF-8 stays as it is.
std::string DecomposedForm(const char* text)
{
	// ASCII is its own NFKD form: most paths then never load ICU.
	const char* end = text;
	while (*end && static_cast<unsigned char>(*end) < 0x80)
	{
		++end;
	}
	if (*end == '\0')
	{
		return text;
	}
	UErrorCode status = U_ZERO_ERROR;
	const UNormalizer2* nfkd = unorm2_getNFKDInstance(&status);
	int32_t length = 0;
	// With no buffer ICU just measures the text, and reports the overflow error even when all is
	// well; that error is let through below.
	u_strFromUTF8(nullptr, 0, &length, text, -1, &status);
	if (nfkd == nullptr || (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR))
	{
		return text;
	}
	std::vector<UChar> source(size_t(length) + 1);
	// Reset before each ICU call that follows a measuring one: ICU functions do nothing when
	// handed a status that is already a failure.
	status = U_ZERO_ERROR;
	u_strFromUTF8(source.data(), length + 1, nullptr, text, -1, &status);
	// Text that is already decomposed is returned as it came, without a round trip through UTF-16.
	if (U_FAILURE(status) || unorm2_isNormalized(nfkd, source.data(), length, &status))
	{
		return text;
	}
	status = U_ZERO_ERROR;
	// The same measure-then-fill pattern again. The length can grow: a precomposed e with acute, 2
	// bytes in UTF-8, becomes "e" and a combining accent, 3 bytes.
	const int32_t decomposedLength = unorm2_normalize(nfkd, source.data(), length, nullptr, 0, &status);
	std::vector<UChar> decomposed(size_t(decomposedLength) + 1);
	status = U_ZERO_ERROR;
	unorm2_normalize(nfkd, source.data(), length, decomposed.data(), decomposedLength + 1, &status);
	int32_t utf8Length = 0;
	if (U_SUCCESS(status))
	{
		u_strToUTF8(nullptr, 0, &utf8Length, decomposed.data(), decomposedLength, &status);
	}
	if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR)
	{
		return text;
	}
	std::string result(size_t(utf8Length), '\0');
	status = U_ZERO_ERROR;
	u_strToUTF8(result.data(), utf8Length, nullptr, decomposed.data(), decomposedLength, &status);
	// The buffer fits the text exactly and leaves ICU no room for a terminator, so its warning
	// about that is expected.
	return U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING ? result : std::string(text);
}

} // namespace

LinuxDirectories::LinuxDirectories() :
	fBundle(ExecutableDirectory())
{
}

void LinuxDirectories::SetResourceDirectory(const char* path)
{
	fResourceOverride = path != nullptr ? path : "";
}

std::string LinuxDirectories::ResourceDirectory() const
{
	return fResourceOverride.empty() ? fBundle : fResourceOverride;
}

std::string LinuxDirectories::ApplicationName() const
{
	if (!fApplicationName.empty())
	{
		return fApplicationName;
	}
	std::string folder = ResourceDirectory();
	while (folder.size() > 1 && folder.back() == '/')
	{
		folder.pop_back();
	}
	// "/games/demo/" has lost its last slash by now and gives "demo". Without a slash rfind gives
	// npos, and npos + 1 is 0, so the whole text is taken. "/" leaves nothing and falls back to
	// the default name.
	const std::string name = folder.substr(folder.rfind('/') + 1);
	return name.empty() || name == "." || name == ".." ? kDefaultApplicationName : name;
}

std::string LinuxDirectories::GetDataRoot() const
{
	if (!fDataRoot.empty())
	{
		return fDataRoot;
	}
	// The variable names the complete root: neither the engine folder nor the application name is
	// added to it, so apps that share its value share their folders.
	const std::string variable = Environment(kDataRootVariable);
	if (!variable.empty())
	{
		return variable;
	}
	return BaseDirectory("XDG_DATA_HOME", "/.local/share") + "/" + kEngineFolderName + "/" + ApplicationName();
}

std::string LinuxDirectories::GetCacheRoot() const
{
	if (!fCacheRoot.empty())
	{
		return fCacheRoot;
	}
	const std::string variable = Environment(kCacheRootVariable);
	if (!variable.empty())
	{
		return variable;
	}
	return BaseDirectory("XDG_CACHE_HOME", "/.cache") + "/" + kEngineFolderName + "/" + ApplicationName();
}

std::string LinuxDirectories::AppendPathComponent(const char* fileName, const std::string& directory)
{
	if (fileName == nullptr || fileName[0] == '\0')
	{
		return directory;
	}
	std::string joined = directory;
	// Stops at one character so that the root "/" survives. AppendPathComponent("/a/", "/x/")
	// gives "/x/a".
	while (joined.size() > 1 && joined.back() == '/')
	{
		joined.pop_back();
	}
	// Only the name is decomposed; the directory is kept byte for byte, since it may already exist
	// under that spelling.
	const std::string name = DecomposedForm(fileName);
	size_t start = 0;
	while (start < name.size() && name[start] == '/')
	{
		++start;
	}
	if (joined.empty() || joined.back() != '/')
	{
		joined += '/';
	}
	joined.append(name, start, std::string::npos);
	while (joined.size() > 1 && joined.back() == '/')
	{
		joined.pop_back();
	}
	return joined;
}

// The system makes these folders for an app before it runs; here they are made on first use.
std::string LinuxDirectories::CreatedFolder(const std::string& path, const char* description) const
{
	// A failure is logged but the path is still returned, so callers meet the error when they open
	// the file.
	if (!Vyr_IsDirectory(path.c_str()) && !Vyr_MakeDirectory(path.c_str()))
	{
		Vyr_Log("ERROR: failed to create %s directory: %s (%s)\n", description, path.c_str(), strerror(errno));
	}
	return path;
}

std::string LinuxDirectories::PathForResourceFile(const char* fileName) const
{
	// With a game folder set the path is returned whether or not the file exists; the bundle
	// branch below returns an empty string for a missing file.
	if (!fResourceOverride.empty())
	{
		return fileName == nullptr ? fResourceOverride : fResourceOverride + "/" + fileName;
	}
	if (fileName == nullptr)
	{
		return fBundle;
	}
	const std::string path = fBundle + "/" + fileName;
	return Exists(path) ? path : "";
}

std::string LinuxDirectories::PathForDocumentsFile(const char* fileName) const
{
	return AppendPathComponent(fileName, CreatedFolder(GetDataRoot() + "/" + kDocumentsFolderName, "documents"));
}

std::string LinuxDirectories::PathForTemporaryFile(const char* fileName) const
{
	return AppendPathComponent(fileName, CreatedFolder(GetCacheRoot() + "/" + kTemporaryFolderName, "temporary"));
}

std::string LinuxDirectories::PathForApplicationSupportFile(const char* fileName) const
{
	const std::string folder = GetDataRoot() + "/" + kApplicationSupportFolderName;
	return AppendPathComponent(fileName, CreatedFolder(folder, "application support"));
}

std::string LinuxDirectories::CachesParentDirectory() const
{
	return GetCacheRoot();
}

std::string LinuxDirectories::PathForPluginsFile(const char* fileName) const
{
	// Based on the bundle folder even when a game folder is set: SetResourceDirectory does not
	// move the plug-ins.
	const std::string folder = fBundle + "/" + kPluginsFolderName;
	return fileName == nullptr ? folder : folder + "/" + fileName;
}

std::string LinuxDirectories::CachesSubdirectory(const char* name) const
{
	const std::string folder = AppendPathComponent(name, CachesParentDirectory());
	struct stat status;
	// Something that exists under this name but is not a folder gives an empty string, as nothing
	// can be stored in it.
	if (stat(folder.c_str(), &status) == 0)
	{
		return S_ISDIR(status.st_mode) ? folder : "";
	}
	return Vyr_MakeDirectory(folder.c_str()) ? folder : "";
}

// The name with "." and ".." steps taken and leading slashes dropped, so that it stays inside
// the directory it is joined to; false when it climbs out of it.
bool LinuxDirectories::ContainedName(const char* fileName, std::string& contained)
{
	std::vector<std::string> steps;
	std::string step;
	// The loop also handles the terminator, so the last step is taken like the others.
	// "/a/./b/../c" gives "a/c", while "a/../../b" fails at its second "..".
	for (const char* p = fileName;; ++p)
	{
		if (*p != '/' && *p != '\0')
		{
			step += *p;
			continue;
		}
		if (step == "..")
		{
			if (steps.empty())
			{
				return false;
			}
			steps.pop_back();
		}
		else if (!step.empty() && step != ".")
		{
			steps.push_back(step);
		}
		step.clear();
		if (*p == '\0')
		{
			break;
		}
	}
	contained.clear();
	for (const std::string& kept : steps)
	{
		contained += contained.empty() ? kept : "/" + kept;
	}
	return true;
}

std::string LinuxDirectories::PathForFile(const char* fileName, int directoryKind, unsigned flags) const
{
	std::string containedName;
	// A null name asks for the directory itself and skips the check.
	if (fileName != nullptr)
	{
		if (!ContainedName(fileName, containedName))
		{
			return "";
		}
		// containedName is declared outside this block because fileName points into it until the
		// function returns.
		fileName = containedName.c_str();
	}
	std::string path;
	switch (directoryKind)
	{
	case MPlatform::kResourceDirectory:
	{
		// Resources are looked for in the resource folder, then in the resource bundle inside
		// fBundle, then among the plug-ins; the first that exists wins. This kind returns
		// directly, so it tests for existence whatever the flags say.
		path = PathForResourceFile(fileName);
		if (Exists(path))
		{
			return path;
		}
		if (fileName != nullptr)
		{
			path = fBundle + "/" + kResourceBundleName + "/" + fileName;
			if (Exists(path))
			{
				return path;
			}
		}
		path = PathForPluginsFile(fileName);
		return Exists(path) ? path : "";
	}
	case MPlatform::kTemporaryDirectory:
		path = PathForTemporaryFile(fileName);
		break;
	case MPlatform::kSystemResourceDirectory:
		// Just the archive's default name is redirected, and the set path is returned without a
		// test that it exists.
		if (!fArchiveFile.empty() && fileName != nullptr && std::strcmp(fileName, kArchiveFileName) == 0)
		{
			return fArchiveFile;
		}
		path = ResourceDirectory();
		if (fileName != nullptr)
		{
			path += "/";
			path += fileName;
			if (fResourceOverride.empty() && !Exists(path))
			{
				path.clear();
			}
		}
		break;
	case 4:
	case 5:
		return "";
	case MPlatform::kCachesDirectory:
	case MPlatform::kSystemCachesDirectory:
	{
		const std::string folder = CachesSubdirectory(directoryKind == MPlatform::kCachesDirectory ? kCachesFolderName : kSystemCachesFolderName);
		path = folder.empty() ? "" : AppendPathComponent(fileName, folder);
		break;
	}
	case MPlatform::kPluginsDirectory:
		path = PathForPluginsFile(fileName);
		break;
	case MPlatform::kApplicationSupportDirectory:
		path = PathForApplicationSupportFile(fileName);
		break;
	// Kinds not listed above are served from the documents folder.
	default:
		path = PathForDocumentsFile(fileName);
		break;
	}
	// Tested after the path is built, so a query for a missing document can still create the
	// documents folder.
	if ((flags & MPlatform::kTestFileExists) != 0 && !Exists(path))
	{
		return "";
	}
	return path;
}

bool LinuxDirectories::ValidateAssetFile(const char* fileName, int size) const
{
	if (fileName == nullptr)
	{
		return false;
	}
	const std::string path = ResourceDirectory() + "/" + fileName;
	struct stat status;
	// A missing file fails as a wrong size does.
	return stat(path.c_str(), &status) == 0 && status.st_size == off_t(size);
}

} // namespace Vyr
