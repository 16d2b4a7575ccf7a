// Vyr::Paint: how the fill or the stroke of a drawable is coloured: a packed colour, a
// blend mode, a texture and an optional effect. It reports its changes to the display
// object it belongs to.
#pragma once

#include "Core/Vyr_SharedPtr.h"
#include "Display/Shader/Vyr_ShaderPaint.h"
#include "Display/Geometry/Vyr_Tesselator.h"
#include "Renderer/Vyr_BlendMode.h"
#include "Renderer/Vyr_RenderTypes.h"

#include <cstdint>

struct lua_State;

namespace Vyr
{

class DisplayObject;
class Geometry;
class LuaUserdataProxy;
class MLuaUserdataAdapter;
class PlatformBitmap;
class Shader;
class ShaderFactory;
class Texture;
class TextureResource;
class Transform;
struct RenderData;

class Paint : public MShaderPaint
{
public:
	enum Kind : uint8_t
	{
		kColor = 0,
		kBitmap,
		kImageSheet,
		kGradient,
		kComposite,
		kCamera,
	};

	enum DirtyFlags : uint8_t
	{
		kBlendFlag = 0x02,
		kEffectVertexFlag = 0x04,
		kEffectUniformFlag = 0x08,
		kTextureTransformFlag = 0x10,
	};

	// Colours are packed r | g << 8 | b << 16 | a << 24.
	static Paint* NewColor(const SharedPtr<TextureResource>& texture, uint32_t rgba);
	static Paint* NewColorBytes(const SharedPtr<TextureResource>& texture, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
	// True when either paint is missing or their colours differ.
	static bool ColorDiffers(const Paint* a, const Paint* b);

	explicit Paint(const SharedPtr<TextureResource>& texture);
	~Paint() override;

	Paint(const Paint&) = delete;
	Paint& operator=(const Paint&) = delete;

	virtual void UpdatePaint(RenderData& data);
	virtual Texture* GetTexture() const;
	virtual void Translate(float dx, float dy);
	virtual Paint* AsPaint(int kind);
	// Leaves out unchanged unless the paint carries a texture transform.
	virtual void GetTransform(Transform& out) const;
	virtual void ApplyPaintUVTransformations(VertexArray& coordinates) const;
	virtual PlatformBitmap* GetBitmap() const;

	// Colours the used vertices for an object alpha of 0 to 255; answers how many.
	unsigned UpdateColor(Geometry& geometry, uint8_t alpha);

	uint32_t GetColor() const { return fColor; }
	void SetColor(uint32_t rgba);
	const BlendMode& GetBlendMode() const { return fBlendMode; }
	void SetBlendMode(const BlendMode& mode);
	// Named types read back by name only for normal, add, screen and multiply; other
	// factor sets read back as custom.
	RenderTypes::_BlendType GetBlend() const;
	void SetBlend(RenderTypes::_BlendType type);
	RenderTypes::_BlendEquation GetBlendEquation() const { return fBlendEquation; }
	void SetBlendEquation(RenderTypes::_BlendEquation equation);
	bool IsPremultiplied() const { return fIsPremultiplied; }

	// Takes the effect; null removes it.
	void SetEffect(Shader* effect);
	Shader* GetEffect() const { return fEffect; }
	// The effect to draw with: the paint's own, else the factory's default for the kind.
	Shader* GetEffect(ShaderFactory& factory) const;

	LuaUserdataProxy* GetProxy() const { return fProxy; }
	void SetProxy(LuaUserdataProxy* proxy) { fProxy = proxy; }
	void DetachProxy() { fProxy = nullptr; }

	void DidChangeShaderData(_DataKind kind) override;
	void InvalidateObject() override;
	void QueueRelease(CPUResource* resource) override;

	int GetType() const { return fKind; }
	void SetType(int kind) { fKind = (uint8_t)kind; }
	bool IsTextured() const { return fKind >= kBitmap && fKind <= kCamera; }

	bool IsDirty(uint8_t mask) const { return 0 != (fDirty & mask); }
	void ClearDirty(uint8_t mask) { fDirty &= (uint8_t)~mask; }
	// Marks the paint and maps its bits onto the observer's.
	void Invalidate(uint8_t bits);

	const SharedPtr<TextureResource>& GetTextureResource() const { return fTexture; }

	DisplayObject* GetObserver() const { return fObserver; }
	void SetObserver(DisplayObject* observer)
	{
		fObserver = observer;
		fColouredGeometry = nullptr;
	}
	// The geometry this paint last coloured; null until its owner prepared it.
	const Geometry* GetColouredGeometry() const { return fColouredGeometry; }

	// The Lua side (Vyr_PaintAdapter.cpp): the adapter of the kind's proxy, the proxy made
	// on first push, and the effect's proxy or nil.
	virtual const MLuaUserdataAdapter& GetAdapter() const;
	void PushProxy(lua_State* L);
	void PushEffect(lua_State* L) const;

private:
	uint32_t fColor;
	BlendMode fBlendMode;
	RenderTypes::_BlendEquation fBlendEquation;
	bool fIsPremultiplied;
	uint8_t fKind;
	uint8_t fDirty;
	Shader* fEffect;
	LuaUserdataProxy* fProxy;
	DisplayObject* fObserver;
	const Geometry* fColouredGeometry;
	SharedPtr<TextureResource> fTexture;
};

} // namespace Vyr
