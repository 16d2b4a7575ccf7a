// Decodes the input as the engine decodes a game's image files (PNG or JPEG, told apart by
// their contents).
#include "FuzzInputFile.h"
#include "linux/Image/Vyr_ImageDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	Vyr::ImageFileInfo info;
	free(Vyr::ImageDecoder::Decode(VyrFuzz::InputFile(data, size, ".img").c_str(), info));
	return 0;
}
