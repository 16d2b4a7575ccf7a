// A stand-in for the platform's fonts and text bitmaps: fonts are a name and a size, a text
// bitmap is 10 pixels a byte wide and the font's size high (or the box given), and every
// request is recorded so tests can count rasterising.
#pragma once

#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Platform/Vyr_MPlatform.h"
#include "Platform/Vyr_PlatformFont.h"

#include <cstring>
#include <string>
#include <vector>

namespace VyrTest
{

class TestFont : public Vyr::PlatformFont
{
public:
	TestFont(std::string name, float size) :
		fName(std::move(name)),
		fSize(size)
	{
	}
	Vyr::PlatformFont* CloneUsing(Vyr_Allocator* allocator) const override
	{
		return allocator ? new TestFont(fName, fSize) : nullptr;
	}
	const char* Name() const override { return fName.c_str(); }
	void SetSize(float size) override { fSize = size; }
	float Size() const override { return fSize; }
	void* NativeObject() const override { return nullptr; }

private:
	std::string fName;
	float fSize;
};

struct TextRequest
{
	std::string text;
	std::string font;
	float fontSize;
	float width;
	float height;
	std::string alignment;
};

class TestTextService
{
public:
	Vyr::PlatformBitmap* CreateTextBitmap(Vyr_Allocator* allocator, const char* text, const Vyr::PlatformFont& font,
		float width, float height, const char* alignment, float& baselineOffset)
	{
		requests.push_back({text ? text : "", font.Name(), font.Size(), width, height, alignment ? alignment : ""});
		const uint32_t w = width > 0 ? (uint32_t)width : (uint32_t)(10 * std::strlen(text ? text : ""));
		const uint32_t h = height > 0 ? (uint32_t)height : (uint32_t)font.Size();
		baselineOffset = 0.5f * (float)h - 0.8f * font.Size();
		return new Vyr::BufferBitmap(allocator, w, h, Vyr::PlatformBitmap::kMask);
	}

	Vyr::MPlatform::FontMetrics Metrics(const Vyr::PlatformFont& font) const
	{
		return {{"ascent", 0.8 * font.Size()}, {"descent", -0.2 * font.Size()}, {"leading", 0.0},
			{"height", 1.0 * font.Size()}};
	}

	std::vector<TextRequest> requests;
};

} // namespace VyrTest
