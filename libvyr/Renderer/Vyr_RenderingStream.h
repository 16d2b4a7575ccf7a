#pragma once

// The display's rendering stream as the renderer uses it: reading back the frame buffer.
// Stand-in for the display's class until that issue lands.

namespace Vyr {

class BufferBitmap;

class RenderingStream
{
	public:
		virtual ~RenderingStream() {}

		virtual void CaptureFrameBuffer( BufferBitmap& bitmap, int x, int y, int width, int height ) = 0;
};

} // namespace Vyr
