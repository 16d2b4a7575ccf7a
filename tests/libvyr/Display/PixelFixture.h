// The headless OpenGL ES context of the pixel tests, the screen that draws into it and the
// read-back of one pixel.
#pragma once

#include "DisplayFixture.h"

#include "linux/EGL/Vyr_EGLHost.h"
#include "linux/EGL/Vyr_PbufferSurface.h"
#include "Renderer/GL/Vyr_GLRenderer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VyrTest
{

// One context of that size for the process: Mesa leaks a block when its display is
// terminated. Null, with the reason, where no EGL display exists.
template <int kSide>
Vyr::EGLHost* PixelHost(std::string& reason)
{
	static std::string sError;
	static Vyr::EGLHost* sHost = Vyr::EGLHost::Create(kSide, kSide, sError).release();
	reason = sError;
	return sHost;
}

// The context of that side, made current; null where there is none, with the test marked
// skipped: the caller returns at once.
template <int kSide>
Vyr::EGLHost* CurrentPixelHost()
{
	std::string reason;
	Vyr::EGLHost* host = PixelHost<kSide>(reason);
	if (!host)
	{
		[&]
		{ GTEST_SKIP() << "no OpenGL ES context: " << reason; }();
		return nullptr;
	}
	host->MakeCurrent();
	return host;
}

inline Vyr::Renderer* MakeGLRenderer(Vyr_Allocator* allocator, const char*, void*)
{
	return new Vyr::GLRenderer(allocator);
}

// A square screen of the given side whose surface is a pbuffer of the host's context.
inline Screen PbufferScreen(Vyr::EGLHost& host, int side)
{
	Screen screen;
	screen.width = side;
	screen.height = side;
	Vyr::EGLHost* target = &host;
	screen.makeSurface = [target]
	{ return new Vyr::PbufferSurface(*target, 1); };
	return screen;
}

// The colour at content (x, y) of a square surface of the given side, red in the lowest
// byte; read-back rows run from the bottom up.
// Colours as PixelAt reads them: red in the lowest byte, alpha in the highest.
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFFFF0000;
constexpr uint32_t kYellow = 0xFF00FFFF;
constexpr uint32_t kMagenta = 0xFFFF00FF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// A pixel a test expects, and where in the scene it lies (for the failure message).
struct Sample
{
	int x, y;
	uint32_t color;
	const char* where;
};

// Every channel within tolerance of the other's.
inline bool Near(uint32_t a, uint32_t b, int tolerance)
{
	for (int shift = 0; shift < 32; shift += 8)
	{
		const int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
		if (difference > tolerance || -difference > tolerance)
		{
			return false;
		}
	}
	return true;
}

inline uint32_t PixelAt(Vyr::EGLHost& host, int side, int x, int y)
{
	std::vector<unsigned char> rgba = host.ReadPixels(x, side - 1 - y, 1, 1);
	return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
}

// Expects each sample's colour at its place, every channel within tolerance; when begins
// each failure message.
inline void ExpectSamples(
	Vyr::EGLHost& host, int side, const Sample* samples, size_t count, int tolerance, const std::string& when = "")
{
	for (size_t i = 0; i < count; i++)
	{
		const Sample& s = samples[i];
		const uint32_t seen = PixelAt(host, side, s.x, s.y);
		EXPECT_TRUE(Near(s.color, seen, tolerance)) << when << s.where << " at " << s.x << ", " << s.y << ": "
													<< std::hex << seen << " instead of " << s.color << std::dec;
	}
}

template <size_t N>
void ExpectSamples(Vyr::EGLHost& host, int side, const Sample (&samples)[N], int tolerance, const std::string& when = "")
{
	ExpectSamples(host, side, samples, N, tolerance, when);
}

} // namespace VyrTest
