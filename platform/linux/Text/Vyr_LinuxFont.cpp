/*
 * Resolves a font name or a system font kind to a shared face and pairs it with a size. A name is
 * tried among the installed fonts, then through the name recorded for its path, then as a file on
 * disk, and at last the system font stands in. Clones share the face, while the size belongs to
 * each font object, so changing it leaves the face alone.
 */
#include "linux/Text/Vyr_LinuxFont.h"

#include "linux/Text/Vyr_LinuxFontFace.h"
#include "linux/Text/Vyr_LinuxFontLibrary.h"

#include "Core/Vyr_Log.h"

#include <sys/stat.h>

#include <cmath>

namespace Vyr
{

namespace
{

// Following links is intended by stat, and a folder that bears the bare name is turned down here.
bool IsRegularFile(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Steps 3 and 4 of the search: a font file at base + suffix, registered when the system
// does not know its PostScript name yet.
std::shared_ptr<LinuxFontFace> FaceFromFile(LinuxFontLibrary& library, const std::string& basePath, const char* name)
{
	static const char* const kSuffixes[] = {"", ".ttf", ".otf", ".ttc"};
	for (const char* suffix : kSuffixes)
	{
		const std::string candidate = basePath + suffix;
		if (!IsRegularFile(candidate))
		{
			continue;
		}
		// The file is opened before it is registered, because the PostScript name inside it is the
		// key for both lookups below.
		auto fileFace = library.OpenFile(candidate, 0);
		if (!fileFace || fileFace->PostScriptName().empty())
		{
			continue;
		}
		const std::string& postScriptName = fileFace->PostScriptName();
		if (auto known = library.FindFace(postScriptName))
		{
			return known;
		}
		std::string error;
		// A failure is only logged: the lookup below decides, and without a face the next suffix
		// is tried.
		if (!library.RegisterFile(candidate, error))
		{
			Vyr_Log("Failed to register font: %s (%s)\n", name, error.c_str());
		}
		if (auto registered = library.FindFace(postScriptName))
		{
			return registered;
		}
	}
	return nullptr;
}

} // namespace

LinuxFont::LinuxFont(std::shared_ptr<LinuxFontFace> face, float size) :
	fFace(std::move(face)),
	fSize(size)
{
}

LinuxFont* LinuxFont::CreateSystem(int kind, float size)
{
	auto face = LinuxFontLibrary::Shared().SystemFace(kind == 1);
	return face ? new LinuxFont(face, size) : nullptr;
}

LinuxFont* LinuxFont::CreateByName(const char* name, const std::string& basePath, float size)
{
	if (name == nullptr)
	{
		return nullptr;
	}
	LinuxFontLibrary& library = LinuxFontLibrary::Shared();
	if (auto face = library.FindFace(name))
	{
		return new LinuxFont(face, size);
	}
	if (!basePath.empty())
	{
		if (const std::string* known = library.RegisteredName(basePath))
		{
			if (auto face = library.FindFace(*known))
			{
				return new LinuxFont(face, size);
			}
		}
		if (auto face = FaceFromFile(library, basePath, name))
		{
			// Recorded under the path without suffix, so the next call finds the face by name and
			// probes no files.
			library.RecordName(basePath, face->PostScriptName());
			return new LinuxFont(face, size);
		}
	}
	Vyr_Log("WARNING: The font (%s) could not be found. Using system font instead.\n", name);
	return CreateSystem(0, size);
}

PlatformFont* LinuxFont::CloneUsing(Vyr_Allocator* allocator) const
{
	return allocator ? new LinuxFont(fFace, fSize) : nullptr;
}

const char* LinuxFont::Name() const
{
	// The pointer leads into the face's own string, so it is good only while the face lives.
	return fFace->PostScriptName().c_str();
}

void LinuxFont::SetSize(float size)
{
	// A size that is no number is not a size; the font keeps the one it has.
	if (std::isfinite(size) && size != fSize)
	{
		fSize = size;
	}
}

} // namespace Vyr
