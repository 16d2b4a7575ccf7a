// Vyr::NativeViewsPainter: paints the Linux host's native views with Cairo into a
// premultiplied RGBA picture of the window's size: text fields and boxes (background,
// border, text or placeholder, selection and caret), video pictures, web pages (the web
// popup over the other views) and a stand-in panel for maps. The full-screen video player
// covers everything.
#pragma once

#include <cstdint>
#include <vector>

namespace Vyr
{

class LinuxNativeViews;
class LinuxVideoPlayer;

class NativeViewsPainter
{
public:
	// Paints into pixels (width × height × 4, rows top first); false when nothing is visible,
	// and the picture is then fully transparent.
	static bool Paint(const LinuxNativeViews& views, const LinuxVideoPlayer* player, int width, int height,
		std::vector<uint8_t>& pixels);
	// Hands Cairo's and fontconfig's font caches back, for a process that paints no more and
	// holds no other Cairo fonts (tests, before their leak check).
	static void ReleaseFontCaches();
};

} // namespace Vyr
