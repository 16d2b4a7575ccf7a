// Opens the input as a font file a game brings and lays text out in it; lays the input's first
// bytes out as text in the system face.
#include "FuzzInputFile.h"
#include "linux/Text/Vyr_LinuxFontFace.h"
#include "linux/Text/Vyr_LinuxFontLibrary.h"
#include "linux/Text/Vyr_LinuxTextLayout.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static FT_Library library = []
	{
		FT_Library opened = nullptr;
		if (FT_Init_FreeType(&opened) != 0)
		{
			__builtin_trap();
		}
		return opened;
	}();
	const std::string& path = VyrFuzz::InputFile(data, size, ".ttf");
	if (std::unique_ptr<Vyr::LinuxFontFace> face{Vyr::LinuxFontFace::Open(library, path, 0)})
	{
		face->Metrics(20);
		Vyr::LinuxTextLayout layout("Fuzz 123 ÄÖ\nfl ﬁ مرحبا\tend", *face, 20, 60);
		Vyr::LinuxTextLayout tall("one line\ntwo\nthree", *face, 2000, 0, 10);
	}
	const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 512));
	if (const std::shared_ptr<Vyr::LinuxFontFace> system = Vyr::LinuxFontLibrary::Shared().SystemFace(false))
	{
		Vyr::LinuxTextLayout layout(text.c_str(), *system, 16, 120);
	}
	return 0;
}
