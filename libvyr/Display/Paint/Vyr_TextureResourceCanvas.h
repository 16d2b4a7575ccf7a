// Vyr::TextureResourceCanvas: a texture that renders display objects of its own. Objects a
// script draws wait in a queue group; an update draws them into the texture (over what is
// there, or on a cleared texture) and moves them to the cache group, which can be redrawn
// whole.
#pragma once

#include "Display/Paint/Vyr_TextureResource.h"

#include <cstdint>

namespace Vyr
{

class Display;
class FrameBufferObject;
class GroupObject;

class TextureResourceCanvas : public TextureResource
{
public:
	// A mask canvas asks for one byte a texel; both are kept as RGBA.
	TextureResourceCanvas(
		TextureFactory& factory, int32_t pixelWidth, int32_t pixelHeight, bool isMask, float width, float height);
	~TextureResourceCanvas() override;

	// Runs at the start of the frame that follows an invalidate.
	void Render(Renderer& renderer) override;
	// texture:releaseSelf: the objects drawn into the texture let go of their Lua tables.
	void ReleaseLuaReferences(lua_State* L) override;
	const MLuaUserdataAdapter& GetAdapter() const override;

	// texture:invalidate(): redraw the cache instead of the queue, clear first.
	void Invalidate(bool sourceCache, bool clear);

	GroupObject& GetCache() const { return *fCache; }
	GroupObject& GetQueue() const { return *fQueue; }
	uint32_t GetClearColor() const { return fClearColor; }
	void SetClearColor(uint32_t rgba) { fClearColor = rgba; }
	int32_t GetPixelWidth() const { return fPixelWidth; }
	int32_t GetPixelHeight() const { return fPixelHeight; }
	float GetContentWidth() const { return fWidth; }
	float GetContentHeight() const { return fHeight; }
	void SetContentWidth(float width) { fWidth = width; }
	void SetContentHeight(float height) { fHeight = height; }
	float GetAnchorX() const { return fAnchorX; }
	float GetAnchorY() const { return fAnchorY; }
	void SetAnchorX(float anchor) { fAnchorX = anchor; }
	void SetAnchorY(float anchor) { fAnchorY = anchor; }

private:
	void RenderGroup(Renderer& renderer, GroupObject& group, bool clear);
	void MoveQueueToCache();

	bool fCachePending;
	bool fClearPending;
	uint32_t fClearColor;
	GroupObject* fCache;
	GroupObject* fQueue;
	FrameBufferObject* fFrameBuffer;
	int32_t fPixelWidth;
	int32_t fPixelHeight;
	float fWidth;
	float fHeight;
	float fAnchorX;
	float fAnchorY;
};

} // namespace Vyr
