#include "linux/Text/Vyr_LinuxTextBitmap.h"

#include "linux/Text/Vyr_LinuxFont.h"
#include "linux/Text/Vyr_LinuxFontFace.h"
#include "linux/Text/Vyr_LinuxTextLayout.h"

#include "Core/Vyr_Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Vyr
{

namespace
{

int sDrawCount = 0;

// The whole part, raised to the next multiple of 4 when it is not one.
double RoundUpToFour(double value)
{
	double whole = std::floor(value);
	const double rest = std::fmod(whole, 4.0);
	if (rest != 0)
	{
		whole += 4.0 - rest;
	}
	return whole;
}

// The text quoted in a warning: a long one is cut (at a character's start) so that a huge
// string does not flood the log every time it is drawn.
std::string Quoted(const std::string& text)
{
	constexpr size_t kLimit = 256;
	if (text.size() <= kLimit)
	{
		return text;
	}
	size_t end = kLimit;
	while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
	{
		--end;
	}
	return text.substr(0, end) + "...";
}

// A side above the largest texture is cut to it with the warning; sides that are no number
// count as too large too, so that no bitmap is ever unbounded.
double Clamp(double side, int maxTextureSize, const char* what, const std::string& text)
{
	if (!(side <= (double)maxTextureSize))
	{
		Vyr_Log("WARNING: The text object containing the following text will not render correctly because the %s (%g) "
				"exceeds max texture dimensions (%ld): %s\n",
			what, side, (long)maxTextureSize, Quoted(text).c_str());
		return maxTextureSize;
	}
	return side;
}

} // namespace

int LinuxTextBitmap::AlignmentForName(const char* name)
{
	if (name && std::strcmp(name, "center") == 0)
	{
		return 1;
	}
	if (name && std::strcmp(name, "right") == 0)
	{
		return 2;
	}
	return 0;
}

const char* LinuxTextBitmap::NameForAlignment(int code)
{
	return code == 1 ? "center" : code == 2 ? "right"
											: "left";
}

int LinuxTextBitmap::GetDrawCount()
{
	return sDrawCount;
}

LinuxTextBitmap::LinuxTextBitmap(const char* text, const LinuxFont& font, const char* alignment,
	float& baselineOffset, float width, float height, int maxTextureSize) :
	fText(text ? text : ""),
	fAlignment(AlignmentForName(alignment))
{
	fMultiLine = width > 0;
	if (!fMultiLine && fText.find('\n') != std::string::npos)
	{
		fMultiLine = true;
		height = 0;
	}
	const double wrap = fMultiLine ? (width > 0 ? (double)width : (double)maxTextureSize) : 0.0;
	const double tallest = fMultiLine && height > 0 ? std::min((double)height, (double)maxTextureSize) : maxTextureSize;
	fLayout = std::make_unique<LinuxTextLayout>(fText.c_str(), font.GetFace(), font.Size(), wrap, tallest);
	if (fMultiLine && height > 0)
	{
		fWidth = width;
		fHeight = height;
	}
	else if (fMultiLine)
	{
		fWidth = std::ceil(fLayout->Width());
		fHeight = std::ceil(fLayout->Height());
	}
	else
	{
		fWidth = fLayout->Width();
		fHeight = fLayout->Height();
	}
	if (width > 0)
	{
		fWidth = width;
	}
	fWidth = Clamp(RoundUpToFour(fWidth), maxTextureSize, "width", fText);
	fHeight = Clamp(RoundUpToFour(fHeight), maxTextureSize, "height", fText);
	// A texture needs pixels: text of nothing but zero-width characters still gets a column.
	if (fWidth < 4)
	{
		fWidth = 4;
	}
	if (fHeight < 4)
	{
		fHeight = 4;
	}
	baselineOffset = (float)(0.5 * fHeight - fLayout->Ascent());
}

LinuxTextBitmap::~LinuxTextBitmap()
{
	FreeBits();
}

const void* LinuxTextBitmap::GetBits() const
{
	if (!fBits)
	{
		const int width = (int)fWidth;
		const int height = (int)fHeight;
		fBits = static_cast<unsigned char*>(std::calloc((size_t)width * (size_t)height, 1));
		if (fBits)
		{
			++sDrawCount;
			// A single line is drawn from the left edge; lines in a box are aligned in it.
			fLayout->Draw(fBits, width, height, fMultiLine ? fAlignment : 0);
		}
	}
	return fBits;
}

void LinuxTextBitmap::FreeBits() const
{
	std::free(fBits);
	fBits = nullptr;
}

} // namespace Vyr
