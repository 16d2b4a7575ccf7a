/*
 * Produces the image files for the tests through libpng and libjpeg, along with raw byte helpers
 * for damaging them afterwards. Each encoder opens the file, sets up the library's structures,
 * describes the picture, hands over the caller's rows and closes the file. The JPEG writer can
 * embed the block built by MakeExifBlock as a marker ahead of the pixels. The two libraries fail
 * differently: libpng errors jump back into the writer, which returns false, whereas libjpeg's
 * standard handler ends the process.
 */
#include "TestImageWriter.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

namespace VyrTest
{

namespace
{

// libpng requires that an error handler never returns, so this jumps to the setjmp point of the
// running writer. The message is dropped.
void PngFail(png_structp png, png_const_charp)
{
	longjmp(png_jmpbuf(png), 1);
}

int SamplesPerPixel(int colorType)
{
	switch (colorType)
	{
	case PNG_COLOR_TYPE_GRAY:
	case PNG_COLOR_TYPE_PALETTE:
		return 1;
	case PNG_COLOR_TYPE_GRAY_ALPHA:
		return 2;
	case PNG_COLOR_TYPE_RGB:
		return 3;
	default:
		return 4;
	}
}

} // namespace

// The samples must hold height full rows; their size is not checked against the picture.
bool WritePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& samples,
	const PngOptions& options, const std::vector<uint8_t>& palette)
{
	FILE* file = std::fopen(path.c_str(), "wb");
	if (!file)
	{
		return false;
	}
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, nullptr);
	png_infop info = png_create_info_struct(png);
	// Has to come before the first call that can fail, since PngFail jumps here; the second return
	// cleans up and reports failure.
	if (setjmp(png_jmpbuf(png)))
	{
		png_destroy_write_struct(&png, &info);
		std::fclose(file);
		return false;
	}
	png_init_io(png, file);
	png_set_compression_level(png, options.fCompression);
	png_set_IHDR(png, info, width, height, options.fBitDepth, options.fColorType,
		options.fInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	if (options.fColorType == PNG_COLOR_TYPE_PALETTE)
	{
		// Palette and transparency must be set before png_write_info, which writes them out. Three
		// bytes make one entry.
		png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(palette.data()), int(palette.size() / 3));
		if (!options.fPaletteAlpha.empty())
		{
			png_set_tRNS(png, info, options.fPaletteAlpha.data(), int(options.fPaletteAlpha.size()), nullptr);
		}
	}
	png_write_info(png, info);
	// Bytes per row: two 16-bit RGBA pixels take 2 * 4 * 2 = 16. Depths below 8 would give 0, so
	// only 8 and 16 work.
	size_t stride = size_t(width) * SamplesPerPixel(options.fColorType) * (options.fBitDepth / 8);
	std::vector<png_bytep> rows(height);
	for (uint32_t y = 0; y < height; ++y)
	{
		rows[y] = const_cast<png_bytep>(samples.data() + stride * y);
	}
	// Takes all rows at once because an interlaced picture is written in several passes over them.
	png_write_image(png, rows.data());
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	// Buffered data may reach the disk only now, so a failed close counts as a failed write.
	return std::fclose(file) == 0;
}

bool WritePngHeaderOnly(const std::string& path, uint32_t width, uint32_t height)
{
	FILE* file = std::fopen(path.c_str(), "wb");
	if (!file)
	{
		return false;
	}
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, nullptr);
	png_infop info = png_create_info_struct(png);
	if (setjmp(png_jmpbuf(png)))
	{
		png_destroy_write_struct(&png, &info);
		std::fclose(file);
		return false;
	}
	png_init_io(png, file);
	png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	// The structures are destroyed without png_write_end, so neither pixel data nor an end chunk
	// follows.
	png_write_flush(png);
	png_destroy_write_struct(&png, &info);
	return std::fclose(file) == 0;
}

std::vector<uint8_t> MakeExifBlock(int orientation, bool bigEndian)
{
	auto u16 = [bigEndian](std::vector<uint8_t>& out, unsigned v)
	{
		if (bigEndian)
		{
			out.push_back(uint8_t(v >> 8)), out.push_back(uint8_t(v));
		}
		else
		{
			out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
		}
	};
	// Swaps the halves as u16 swaps the bytes: 8 becomes 00 00 00 08 or 08 00 00 00.
	auto u32 = [&u16, bigEndian](std::vector<uint8_t>& out, unsigned v)
	{
		u16(out, bigEndian ? v >> 16 : v & 0xffff);
		u16(out, bigEndian ? v & 0xffff : v >> 16);
	};
	std::vector<uint8_t> out = {'E', 'x', 'i', 'f', 0, 0};
	out.push_back(bigEndian ? 'M' : 'I');
	out.push_back(bigEndian ? 'M' : 'I');
	u16(out, 42);
	// Counted from the byte order mark, not from the "Exif" prefix; the directory follows this
	// 8-byte header directly.
	u32(out, 8);
	u16(out, 1);
	// One 12-byte entry: tag, type 3 (a 16-bit value), count 1, then a 4-byte field whose first
	// half holds the value. The final zero says that no directory follows.
	u16(out, 0x0112);
	u16(out, 3);
	u32(out, 1);
	u16(out, unsigned(orientation));
	u16(out, 0);
	u32(out, 0);
	return out;
}

bool WriteJpeg(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& samples,
	int components, int quality, int exifOrientation, bool progressive)
{
	FILE* file = std::fopen(path.c_str(), "wb");
	if (!file)
	{
		return false;
	}
	jpeg_compress_struct jpeg;
	jpeg_error_mgr error;
	jpeg.err = jpeg_std_error(&error);
	jpeg_create_compress(&jpeg);
	jpeg_stdio_dest(&jpeg, file);
	jpeg.image_width = width;
	jpeg.image_height = height;
	jpeg.input_components = components;
	jpeg.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
	// Picks the defaults from in_color_space, so that must be set first; quality and progression
	// then change those defaults.
	jpeg_set_defaults(&jpeg);
	jpeg_set_quality(&jpeg, quality, TRUE);
	if (progressive)
	{
		jpeg_simple_progression(&jpeg);
	}
	jpeg_start_compress(&jpeg, TRUE);
	if (exifOrientation)
	{
		std::vector<uint8_t> exif = MakeExifBlock(exifOrientation, true);
		// Extra markers may be written only between the start of compression and the first
		// scanline.
		jpeg_write_marker(&jpeg, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
	}
	size_t stride = size_t(width) * components;
	while (jpeg.next_scanline < height)
	{
		JSAMPROW row = const_cast<JSAMPROW>(samples.data() + stride * jpeg.next_scanline);
		jpeg_write_scanlines(&jpeg, &row, 1);
	}
	jpeg_finish_compress(&jpeg);
	jpeg_destroy_compress(&jpeg);
	return std::fclose(file) == 0;
}

// An unreadable file gives an empty vector, just as an empty file does.
std::vector<uint8_t> ReadFile(const std::string& path)
{
	std::vector<uint8_t> bytes;
	if (FILE* file = std::fopen(path.c_str(), "rb"))
	{
		uint8_t buffer[65536];
		size_t count;
		while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
		{
			bytes.insert(bytes.end(), buffer, buffer + count);
		}
		std::fclose(file);
	}
	return bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
	if (FILE* file = std::fopen(path.c_str(), "wb"))
	{
		// Opening has already created or emptied the file, so an empty vector leaves a file of
		// zero bytes.
		if (!bytes.empty())
		{
			std::fwrite(bytes.data(), 1, bytes.size(), file);
		}
		std::fclose(file);
	}
}

} // namespace VyrTest
