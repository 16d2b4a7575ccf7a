// Vyr::SnapshotObject: a rectangle filled with a texture that the engine renders into.
// Its group is redrawn into the texture (cleared first) when invalidated; its canvas is
// painted over what the texture holds and then kept in the group or thrown away.
#pragma once

#include "Display/Objects/Vyr_RectObject.h"

namespace Vyr
{

class Display;
class FrameBufferObject;
class TextureResource;

class SnapshotObject : public RectObject
{
public:
	enum Target : uint8_t
	{
		kGroupTarget = 0x01,
		kCanvasTarget = 0x02,
	};
	enum CanvasMode : uint8_t
	{
		kAppendMode = 0,
		kDiscardMode = 1,
	};

	SnapshotObject(Display& display, float width, float height);
	~SnapshotObject() override;

	// Gives the groups their proxies, makes the render target and sets it as the fill.
	void Initialize(lua_State* L, Display& display, float width, float height);

	bool UpdateTransform(const Matrix& parentToContent) override;
	void Prepare(const Display& display) override;
	// Its Prepare prepares its own groups, whose update it runs in its transform update.
	bool CanPrepareWithTransform() const override { return false; }
	void Draw(Renderer& renderer) const override;
	void Finalize(lua_State* L) override;
	const LuaProxyVTable& GetProxyVTable() const override;

	// target: kGroupTarget, kCanvasTarget or both.
	void RequestInvalidate(uint8_t target);

	static uint8_t CanvasModeForString(const char* name);
	static const char* StringForCanvasMode(uint8_t mode);
	static uint8_t InvalidateTargetForString(const char* name);

	GroupObject& GetGroup() const { return *fGroup; }
	GroupObject& GetCanvas() const { return *fCanvas; }
	uint32_t GetClearColor() const { return fClearColor; }
	void SetClearColor(uint32_t rgba) { fClearColor = rgba; }
	uint8_t GetCanvasMode() const { return fCanvasMode; }
	void SetCanvasMode(uint8_t mode) { fCanvasMode = mode; }
	uint8_t GetPending() const { return fPending; }

	// Render-types codes of the fill texture; the setters redraw the scene.
	int GetTextureFilter() const;
	int GetTextureWrapX() const;
	int GetTextureWrapY() const;
	void SetTextureFilter(int filter);
	void SetTextureWrapX(int wrap);
	void SetTextureWrapY(int wrap);

	// Draws group into the texture, first clearing it to clearColor when given; nothing
	// when the group is empty and there is nothing to clear.
	void RenderGroup(Renderer& renderer, GroupObject& group, const uint32_t* clearColor) const;

private:
	Texture* GetFillTexture() const;
	void RenderInto(Renderer& renderer, const Rect& bounds, const GroupObject& group, const uint32_t* clearColor) const;

	GroupObject* fGroup;
	GroupObject* fCanvas;
	FrameBufferObject* fFrameBuffer;
	uint32_t fClearColor;
	GroupObject* fOrphanage;
	mutable uint8_t fPending;
	uint8_t fCanvasMode;
	Rect fCullingBounds;
};

} // namespace Vyr
