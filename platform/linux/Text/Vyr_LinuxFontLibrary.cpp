// Lookups list fontconfig's fonts with one property set to the name, so that only exact
// matches come back; among several faces of a family the upright one of the asked weight wins.
#include "linux/Text/Vyr_LinuxFontLibrary.h"

#include "linux/Text/Vyr_LinuxFontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

namespace Vyr
{

namespace
{

// One font that fontconfig listed, with its rank; the index picks the face within a collection
// file.
struct Candidate
{
	std::string file;
	int index = 0;
	int score = 0;
};

// Takes the property's first value, or "" when there is none. The text is copied, so it outlives
// the pattern.
std::string StringOf(FcPattern* pattern, const char* object)
{
	FcChar8* value = nullptr;
	return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value ? (const char*)value : "";
}

int IntegerOf(FcPattern* pattern, const char* object, int fallback)
{
	int value = fallback;
	return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

// Lower is better: upright, normal width, nearest to the asked weight.
int Score(FcPattern* font, bool bold)
{
	const int wanted = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
	const int weight = IntegerOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR);
	const int slant = IntegerOf(font, FC_SLANT, FC_SLANT_ROMAN);
	const int width = IntegerOf(font, FC_WIDTH, FC_WIDTH_NORMAL);
	// A wrong slant outweighs any weight difference: with regular (80) wanted, an upright bold
	// (200) scores 120 and a regular italic 1000. A condensed width of 75 against the normal 100
	// adds 25 * 4 = 100.
	return std::abs(weight - wanted) + (slant != FC_SLANT_ROMAN ? 1000 : 0) + std::abs(width - FC_WIDTH_NORMAL) * 4;
}

} // namespace

LinuxFontLibrary& LinuxFontLibrary::Shared()
{
	// Kept for the process: registered files and the registry live until it ends.
	static LinuxFontLibrary* sLibrary = new LinuxFontLibrary();
	return *sLibrary;
}

LinuxFontLibrary::LinuxFontLibrary()
{
	// fontconfig's caches go back at exit, so that leak checks see only what is ours.
	FcInit();
	std::atexit(FcFini);
	FT_Library library = nullptr;
	// When FreeType does not start, the handle stays null and every later open gives null instead
	// of a face.
	if (FT_Init_FreeType(&library) == 0)
	{
		fFreeType = library;
	}
}

std::shared_ptr<LinuxFontFace> LinuxFontLibrary::OpenFile(const std::string& file, int index)
{
	// The index is part of the key because one collection file holds several faces: "a.ttc#0" and
	// "a.ttc#1" are cached apart.
	const std::string key = file + "#" + std::to_string(index);
	auto found = fFaces.find(key);
	if (found != fFaces.end())
	{
		return found->second;
	}
	// Cached faces return above, so this counts real attempts, failed ones included. A failure is
	// not cached and is tried again on the next call.
	++fFileOpenCount;
	std::shared_ptr<LinuxFontFace> face(LinuxFontFace::Open(fFreeType, file, index));
	if (face)
	{
		fFaces[key] = face;
	}
	return face;
}

// Lists the fonts whose property equals the value, ranks them and returns the best one that opens.
// The three lookups of FindFace and the first of SystemFace come through here.
std::shared_ptr<LinuxFontFace> LinuxFontLibrary::Lookup(const char* object, const std::string& value, bool bold)
{
	if (value.empty())
	{
		return nullptr;
	}
	FcPattern* pattern = FcPatternCreate();
	FcPatternAddString(pattern, object, (const FcChar8*)value.c_str());
	// The listed fonts carry only the properties named here. One that Score reads but this set
	// leaves out would silently count as its fallback value.
	FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FONTFORMAT, nullptr);
	// The null configuration is the current one, which is also where RegisterFile adds its files,
	// so those are found here as well.
	FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
	FcObjectSetDestroy(objects);
	FcPatternDestroy(pattern);
	std::vector<Candidate> candidates;
	for (int i = 0; fonts && i < fonts->nfont; ++i)
	{
		Candidate candidate;
		candidate.file = StringOf(fonts->fonts[i], FC_FILE);
		candidate.index = IntegerOf(fonts->fonts[i], FC_INDEX, 0);
		candidate.score = Score(fonts->fonts[i], bold);
		if (!candidate.file.empty())
		{
			candidates.push_back(candidate);
		}
	}
	if (fonts)
	{
		FcFontSetDestroy(fonts);
	}
	// The file name breaks ties, so that the answer does not depend on fontconfig's order.
	std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b)
		{ return a.score != b.score ? a.score < b.score : a.file < b.file; });
	for (const Candidate& candidate : candidates)
	{
		// A font may be listed and still not open, such as one with bitmaps only; then the next
		// best takes its place.
		if (auto face = OpenFile(candidate.file, candidate.index))
		{
			return face;
		}
	}
	return nullptr;
}

// Goes from the most specific name to the least. A family name can cover many faces, and there the
// ranking picks the regular one.
std::shared_ptr<LinuxFontFace> LinuxFontLibrary::FindFace(const std::string& name)
{
	if (auto face = Lookup(FC_POSTSCRIPT_NAME, name, false))
	{
		return face;
	}
	if (auto face = Lookup(FC_FULLNAME, name, false))
	{
		return face;
	}
	return Lookup(FC_FAMILY, name, false);
}

std::shared_ptr<LinuxFontFace> LinuxFontLibrary::SystemFace(bool bold)
{
	if (auto face = Lookup(FC_FAMILY, kSystemFamily, bold))
	{
		return face;
	}
	// Without DejaVu, whatever fontconfig calls sans-serif.
	FcPattern* pattern = FcNameParse((const FcChar8*)(bold ? "sans-serif:bold" : "sans-serif"));
	// FcFontMatch expects both substitutions first: the configuration's rules, which map generic
	// names such as sans-serif to real families, then the defaults for what is still unset.
	FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result = FcResultNoMatch;
	FcPattern* match = FcFontMatch(nullptr, pattern, &result);
	FcPatternDestroy(pattern);
	std::shared_ptr<LinuxFontFace> face;
	if (match)
	{
		const std::string file = StringOf(match, FC_FILE);
		if (!file.empty())
		{
			// Unlike Lookup, this takes the single nearest font, so the result is null if that one
			// does not open.
			face = OpenFile(file, IntegerOf(match, FC_INDEX, 0));
		}
		FcPatternDestroy(match);
	}
	return face;
}

// Asks fontconfig for the nearest font that covers the code point and remembers the answer. Text
// layout calls this for characters that its chosen face lacks.
std::shared_ptr<LinuxFontFace> LinuxFontLibrary::FallbackFace(unsigned codepoint)
{
	auto known = fFallbacks.find(codepoint);
	if (known != fFallbacks.end())
	{
		// The remembered answer may be null, meaning that no face was found.
		return known->second;
	}
	std::shared_ptr<LinuxFontFace> face;
	FcPattern* pattern = FcPatternCreate();
	FcCharSet* charset = FcCharSetCreate();
	FcCharSetAddChar(charset, codepoint);
	FcPatternAddCharSet(pattern, FC_CHARSET, charset);
	// The pattern holds its own reference to the set, so ours can go right after the set is added.
	FcCharSetDestroy(charset);
	FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result = FcResultNoMatch;
	FcPattern* match = FcFontMatch(nullptr, pattern, &result);
	FcPatternDestroy(pattern);
	if (match)
	{
		const std::string file = StringOf(match, FC_FILE);
		auto candidate = file.empty() ? nullptr : OpenFile(file, IntegerOf(match, FC_INDEX, 0));
		// The nearest font may still lack the glyph; then the chosen face's own box is drawn.
		if (candidate && candidate->HasGlyph(codepoint))
		{
			face = candidate;
		}
		FcPatternDestroy(match);
	}
	// Misses are stored too, so a character that no font shows costs one search and not one each
	// time it is laid out.
	fFallbacks[codepoint] = face;
	return face;
}

bool LinuxFontLibrary::RegisterFile(const std::string& file, std::string& error)
{
	// Each file is added to fontconfig once. Only a success is noted below, so a file that failed
	// can be tried again.
	if (fRegisteredFiles.count(file))
	{
		return true;
	}
	if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), (const FcChar8*)file.c_str()))
	{
		error = "fontconfig could not add the file";
		return false;
	}
	fRegisteredFiles.insert(file);
	return true;
}

const std::string* LinuxFontLibrary::RegisteredName(const std::string& basePath) const
{
	auto found = fNamesByPath.find(basePath);
	// The pointer leads into the map and stays good as other paths are added; recording the same
	// path again changes the string behind it.
	return found == fNamesByPath.end() ? nullptr : &found->second;
}

void LinuxFontLibrary::RecordName(const std::string& basePath, const std::string& postScriptName)
{
	fNamesByPath[basePath] = postScriptName;
}

std::vector<std::pair<std::string, std::vector<std::string>>> LinuxFontLibrary::Families()
{
	FcPattern* pattern = FcPatternCreate();
	FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_POSTSCRIPT_NAME, nullptr);
	FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
	FcObjectSetDestroy(objects);
	FcPatternDestroy(pattern);
	// The map and the sets do the sorting, and they fold a face that is installed twice into one
	// name.
	std::map<std::string, std::set<std::string>> families;
	for (int i = 0; fonts && i < fonts->nfont; ++i)
	{
		const std::string family = StringOf(fonts->fonts[i], FC_FAMILY);
		const std::string name = StringOf(fonts->fonts[i], FC_POSTSCRIPT_NAME);
		// Fonts without a family or a PostScript name are left out.
		if (!family.empty() && !name.empty())
		{
			families[family].insert(name);
		}
	}
	if (fonts)
	{
		FcFontSetDestroy(fonts);
	}
	std::vector<std::pair<std::string, std::vector<std::string>>> result;
	for (auto& [family, names] : families)
	{
		result.emplace_back(family, std::vector<std::string>(names.begin(), names.end()));
	}
	return result;
}

} // namespace Vyr
