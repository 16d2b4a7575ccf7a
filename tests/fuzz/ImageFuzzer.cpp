// Decodes the input as a PNG and as a JPEG, as downloaded level images are.
#include "CGImage.h"
#include "KXImageError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const Data bytes(data, data + size);
	try
	{
		CGImage::imagePNG(bytes);
	}
	catch (const KXImageError&)
	{
	}
	try
	{
		CGImage::imageJPEG(bytes);
	}
	catch (const KXImageError&)
	{
	}
	return 0;
}
