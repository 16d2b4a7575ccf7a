#include "linux/Image/Vyr_ImageDecoder.h"

#include "linux/Image/Vyr_ExifOrientation.h"

#include "Core/Vyr_Log.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>

namespace Vyr
{

namespace
{

std::atomic<unsigned> sDecodeCount{0};

struct PngErrorState
{
	jmp_buf fJump;
	char fMessage[160];
};

void PngError(png_structp png, png_const_charp message)
{
	auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
	std::snprintf(state->fMessage, sizeof(state->fMessage), "%s", message);
	longjmp(state->fJump, 1);
}

void PngWarning(png_structp, png_const_charp) {}

struct JpegErrorState
{
	jpeg_error_mgr fManager;
	jmp_buf fJump;
	char fMessage[JMSG_LENGTH_MAX];
};

void JpegError(j_common_ptr info)
{
	auto* state = reinterpret_cast<JpegErrorState*>(info->err);
	(*info->err->format_message)(info, state->fMessage);
	longjmp(state->fJump, 1);
}

// Corrupt-data warnings (premature end, bad Huffman codes) are kept so the image can be refused.
void JpegMessage(j_common_ptr info, int level)
{
	auto* state = reinterpret_cast<JpegErrorState*>(info->err);
	if (level < 0)
	{
		if (info->err->num_warnings++ == 0)
		{
			(*info->err->format_message)(info, state->fMessage);
		}
	}
}

constexpr png_alloc_size_t kMaxPngChunkBytes = 8 * 1024 * 1024;
constexpr png_uint_32 kMaxPngCachedChunks = 128;

bool IsTooLarge(uint32_t width, uint32_t height)
{
	return width > ImageDecoder::kMaxSide || height > ImageDecoder::kMaxSide ||
		uint64_t(width) * height > ImageDecoder::kMaxPixels;
}

void Premultiply(uint8_t* pixels, size_t count)
{
	for (size_t i = 0; i < count; ++i, pixels += 4)
	{
		unsigned alpha = pixels[3];
		if (alpha != 255)
		{
			for (int c = 0; c < 3; ++c)
			{
				unsigned v = pixels[c] * alpha + 128;
				pixels[c] = uint8_t((v + (v >> 8)) >> 8);
			}
		}
	}
}

void LogFailure(const char* path, const char* reason)
{
	Vyr_Log("WARNING: Could not decode the image '%s': %s\n", path, reason);
}

// libpng and libjpeg report errors by longjmp, so these two functions hold no object with a destructor.
uint8_t* ReadPng(FILE* file, const char* path, ImageFileInfo& info)
{
	PngErrorState state;
	state.fMessage[0] = '\0';
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
	if (!png)
	{
		return nullptr;
	}
	png_infop pngInfo = png_create_info_struct(png);
	uint8_t* volatile pixels = nullptr;
	png_bytep* volatile rows = nullptr;
	if (!pngInfo || setjmp(state.fJump))
	{
		std::free(pixels);
		std::free(rows);
		png_destroy_read_struct(&png, &pngInfo, nullptr);
		LogFailure(path, state.fMessage);
		return nullptr;
	}
	png_set_user_limits(png, ImageDecoder::kMaxSide, ImageDecoder::kMaxSide);
	// A damaged or hostile file must not make libpng allocate more than a chunk of this
	// size, or keep more than this many; texts, profiles and palettes of suggestions are
	// skipped unread (the orientation's eXIf is kept).
	png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
	png_set_chunk_cache_max(png, kMaxPngCachedChunks);
	static const png_byte skipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT";
	png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
	png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped, 5);
	png_init_io(png, file);
	png_read_info(png, pngInfo);
	info.fWidth = png_get_image_width(png, pngInfo);
	info.fHeight = png_get_image_height(png, pngInfo);
	png_uint_32 exifSize = 0;
	png_bytep exif = nullptr;
	if (png_get_eXIf_1(png, pngInfo, &exifSize, &exif))
	{
		info.fExifOrientation = ReadExifOrientation(exif, exifSize);
	}
	int colorType = png_get_color_type(png, pngInfo);
	bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, pngInfo, PNG_INFO_tRNS);
	png_set_expand(png);
	png_set_scale_16(png);
	png_set_gray_to_rgb(png);
	png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
	png_set_interlace_handling(png);
	png_read_update_info(png, pngInfo);
	size_t stride = size_t(info.fWidth) * 4;
	pixels = static_cast<uint8_t*>(std::malloc(stride * info.fHeight));
	rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * info.fHeight));
	if (!pixels || !rows || png_get_rowbytes(png, pngInfo) != stride)
	{
		std::snprintf(state.fMessage, sizeof(state.fMessage), "out of memory");
		longjmp(state.fJump, 1);
	}
	for (uint32_t y = 0; y < info.fHeight; ++y)
	{
		rows[y] = pixels + stride * y;
	}
	png_read_image(png, rows);
	if (hasAlpha)
	{
		Premultiply(pixels, size_t(info.fWidth) * info.fHeight);
	}
	std::free(rows);
	png_destroy_read_struct(&png, &pngInfo, nullptr);
	return pixels;
}

uint8_t* ReadJpeg(FILE* file, const char* path, ImageFileInfo& info)
{
	jpeg_decompress_struct jpeg;
	JpegErrorState state;
	state.fMessage[0] = '\0';
	jpeg.err = jpeg_std_error(&state.fManager);
	state.fManager.error_exit = JpegError;
	state.fManager.emit_message = JpegMessage;
	uint8_t* volatile pixels = nullptr;
	if (setjmp(state.fJump))
	{
		std::free(pixels);
		jpeg_destroy_decompress(&jpeg);
		LogFailure(path, state.fMessage);
		return nullptr;
	}
	jpeg_create_decompress(&jpeg);
	jpeg_stdio_src(&jpeg, file);
	jpeg_save_markers(&jpeg, JPEG_APP0 + 1, 0xffff);
	jpeg_read_header(&jpeg, TRUE);
	info.fWidth = jpeg.image_width;
	info.fHeight = jpeg.image_height;
	for (jpeg_saved_marker_ptr marker = jpeg.marker_list; marker; marker = marker->next)
	{
		if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
			std::memcmp(marker->data, "Exif\0\0", 6) == 0)
		{
			info.fExifOrientation = ReadExifOrientation(marker->data, marker->data_length);
			break;
		}
	}
	if (IsTooLarge(info.fWidth, info.fHeight))
	{
		std::snprintf(state.fMessage, sizeof(state.fMessage), "its size (%u,%u) is too large", info.fWidth,
			info.fHeight);
		longjmp(state.fJump, 1);
	}
	// A progressive file gets a buffer for every coefficient of its claimed size at the start. Each
	// block's first DC code takes at least a bit, so a file with fewer bits than blocks cannot hold
	// the image it claims (it ended early or lies about its size): refused before that buffer.
	if (jpeg.progressive_mode)
	{
		uint64_t blocks = 0;
		for (int c = 0; c < jpeg.num_components; ++c)
		{
			blocks += uint64_t(jpeg.comp_info[c].width_in_blocks) * jpeg.comp_info[c].height_in_blocks;
		}
		struct stat status
		{
		};
		if (fstat(fileno(file), &status) == 0 && uint64_t(status.st_size) * 8 < blocks)
		{
			std::snprintf(state.fMessage, sizeof(state.fMessage), "its %lld bytes cannot hold an image of size (%u,%u)",
				static_cast<long long>(status.st_size), info.fWidth, info.fHeight);
			longjmp(state.fJump, 1);
		}
	}
	jpeg.out_color_space = JCS_EXT_RGBA;
	jpeg_start_decompress(&jpeg);
	// A progressive file is read whole by the start: one that ended early is refused now,
	// before its pixels are made.
	if (state.fManager.num_warnings > 0)
	{
		longjmp(state.fJump, 1);
	}
	size_t stride = size_t(info.fWidth) * 4;
	// The buffer grows with the rows decoded, so data that ends early never gets its whole size.
	size_t capacityRows = 0;
	while (jpeg.output_scanline < jpeg.output_height)
	{
		if (jpeg.output_scanline == capacityRows)
		{
			capacityRows = std::min<size_t>(jpeg.output_height, std::max<size_t>(64, capacityRows * 2));
			auto* grown = static_cast<uint8_t*>(std::realloc(pixels, stride * capacityRows));
			if (!grown)
			{
				std::snprintf(state.fMessage, sizeof(state.fMessage), "out of memory");
				longjmp(state.fJump, 1);
			}
			pixels = grown;
		}
		JSAMPROW row = pixels + stride * jpeg.output_scanline;
		jpeg_read_scanlines(&jpeg, &row, 1);
		if (state.fManager.num_warnings > 0)
		{
			longjmp(state.fJump, 1);
		}
	}
	jpeg_finish_decompress(&jpeg);
	if (state.fManager.num_warnings > 0)
	{
		longjmp(state.fJump, 1);
	}
	jpeg_destroy_decompress(&jpeg);
	return pixels;
}

uint32_t BigEndian32(const uint8_t* p)
{
	return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint8_t* Read(const char* path, ImageFileInfo& info)
{
	info = ImageFileInfo();
	if (!path)
	{
		return nullptr;
	}
	FILE* file = std::fopen(path, "rb");
	if (!file)
	{
		return nullptr;
	}
	// The signature and the header chunk, which a PNG must start with.
	uint8_t head[24] = {};
	size_t count = std::fread(head, 1, sizeof(head), file);
	std::rewind(file);
	uint8_t* pixels = nullptr;
	if (count >= 8 && png_sig_cmp(head, 0, 8) == 0)
	{
		uint32_t width = count == sizeof(head) ? BigEndian32(head + 16) : 0;
		uint32_t height = count == sizeof(head) ? BigEndian32(head + 20) : 0;
		if (IsTooLarge(width, height))
		{
			char reason[64];
			std::snprintf(reason, sizeof(reason), "its size (%u,%u) is too large", width, height);
			LogFailure(path, reason);
		}
		else
		{
			pixels = ReadPng(file, path, info);
		}
	}
	else if (count >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
	{
		pixels = ReadJpeg(file, path, info);
	}
	else
	{
		LogFailure(path, count == 0 ? "the file is empty" : "it is neither PNG nor JPEG");
	}
	std::fclose(file);
	if (pixels)
	{
		++sDecodeCount;
	}
	else
	{
		info = ImageFileInfo();
	}
	return pixels;
}

} // namespace

uint8_t* ImageDecoder::Decode(const char* path, ImageFileInfo& info)
{
	return Read(path, info);
}

unsigned ImageDecoder::DecodeCount()
{
	return sDecodeCount;
}

} // namespace Vyr
