// Reads the input as the menus read the game's "showMenu" and "loadLevel" messages and as they
// read a level catalogue and one level.
#include "GameLevel.h"
#include "MenuScreen.h"
#include "Screens/GalleryTabs.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string text(reinterpret_cast<const char*>(data), size);
	MenuScreen::gallery(text);
	MenuScreen::download(text);
	const GalleryTabView tabs(text, GalleryPages{});
	try
	{
		encodeGameLevels(decodeGameLevels(text));
	}
	catch (const JSONDecodingError&)
	{
	}
	try
	{
		decodeGameLevel(text);
	}
	catch (const JSONDecodingError&)
	{
	}
	return 0;
}
