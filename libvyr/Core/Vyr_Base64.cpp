/*
 * Converts between bytes and Base64 text in newly allocated buffers. The encoder computes the
 * exact text size first and then fills it in groups of three bytes; the decoder gathers four
 * usable characters at a time and settles the remainder after the loop.
 */
#include "Core/Vyr_Base64.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kCharactersPerLine = 64;

int ValueOf(unsigned char c)
{
	if (c >= 'A' && c <= 'Z')
	{
		return c - 'A';
	}
	if (c >= 'a' && c <= 'z')
	{
		return c - 'a' + 26;
	}
	if (c >= '0' && c <= '9')
	{
		return c - '0' + 52;
	}
	if (c == '+')
	{
		return 62;
	}
	if (c == '/')
	{
		return 63;
	}
	return -1;
}

} // namespace

extern "C" char* Vyr_NewBase64Encode(const void* bytes, size_t length, int separateLines, size_t* outLength)
{
	if (!bytes && length > 0)
	{
		return nullptr;
	}
	// Keeps the character count to about half of SIZE_MAX, so that adding the line breaks and the
	// zero cannot overflow.
	if (length > (SIZE_MAX / 4 - 4) / 2 * 3)
	{
		return nullptr;
	}
	size_t characters = (length + 2) / 3 * 4;
	// Subtracting 1 avoids a break after a full last line: 48 bytes make 64 characters and no
	// break, 49 make 68 and one.
	size_t breaks = separateLines && characters > 0 ? (characters - 1) / kCharactersPerLine : 0;
	size_t total = characters + breaks * 2;
	char* text = static_cast<char*>(std::malloc(total + 1));
	if (!text)
	{
		return nullptr;
	}
	const unsigned char* in = static_cast<const unsigned char*>(bytes);
	size_t out = 0;
	size_t written = 0;
	for (size_t i = 0; i < length; i += 3)
	{
		if (separateLines && written > 0 && written % kCharactersPerLine == 0)
		{
			text[out++] = '\r';
			text[out++] = '\n';
		}
		size_t remaining = length - i;
		// Missing bytes stay zero in the group: the single byte 0x4D becomes "TQ==".
		uint32_t group = uint32_t(in[i]) << 16;
		if (remaining > 1)
		{
			group |= uint32_t(in[i + 1]) << 8;
		}
		if (remaining > 2)
		{
			group |= in[i + 2];
		}
		text[out++] = kAlphabet[(group >> 18) & 63];
		text[out++] = kAlphabet[(group >> 12) & 63];
		text[out++] = remaining > 1 ? kAlphabet[(group >> 6) & 63] : '=';
		text[out++] = remaining > 2 ? kAlphabet[group & 63] : '=';
		written += 4;
	}
	text[out] = '\0';
	if (outLength)
	{
		*outLength = out;
	}
	return text;
}

extern "C" void* Vyr_NewBase64Decode(const char* text, size_t length, size_t* outLength)
{
	if (!text)
	{
		return nullptr;
	}
	if (length == size_t(-1))
	{
		length = std::strlen(text);
	}
	// The extra 3 covers a remainder of up to two bytes and keeps the request above zero for empty
	// text.
	unsigned char* bytes = static_cast<unsigned char*>(std::malloc(length / 4 * 3 + 3));
	if (!bytes)
	{
		return nullptr;
	}
	size_t out = 0;
	uint32_t group = 0;
	int count = 0;
	for (size_t i = 0; i < length; ++i)
	{
		int value = ValueOf(static_cast<unsigned char>(text[i]));
		// The '=' fill is skipped like a line break, so it does not end decoding; text after it
		// still counts.
		if (value < 0)
		{
			continue;
		}
		group = (group << 6) | uint32_t(value);
		if (++count == 4)
		{
			bytes[out++] = uint8_t(group >> 16);
			bytes[out++] = uint8_t(group >> 8);
			bytes[out++] = uint8_t(group);
			group = 0;
			count = 0;
		}
	}
	// Three characters hold 18 bits and the low 2 are dropped; two hold 12 and lose 4. One
	// leftover character has just 6 bits and yields no byte.
	if (count == 3)
	{
		bytes[out++] = uint8_t(group >> 10);
		bytes[out++] = uint8_t(group >> 2);
	}
	else if (count == 2)
	{
		bytes[out++] = uint8_t(group >> 4);
	}
	if (outLength)
	{
		*outLength = out;
	}
	return bytes;
}
