// Vyr::ShapeObject: a display object that draws a closed shape (rectangle, rounded
// rectangle, circle, polygon, mesh, image) through its path's fill and stroke paints,
// regenerating only what its dirty bits ask for.
#pragma once

#include "Display/Objects/Vyr_DisplayObject.h"

#include "Renderer/Vyr_RenderData.h"
#include "Renderer/Vyr_RenderTypes.h"

namespace Vyr
{

class LuaProxyVTable;
class Paint;
class Shader;
class ShapePath;

class ShapeObject : public DisplayObject
{
public:
	// Takes the path and becomes its observer.
	ShapeObject(Vyr_Allocator* allocator, ShapePath* path);
	~ShapeObject() override;

	bool UpdateTransform(const Matrix& parentToContent) override;
	void PrefetchFrameData(int step) const override;
	bool CanPrepareWithTransform() const override { return true; }
	void Prepare(const Display& display) override;
	void Draw(Renderer& renderer) const override;
	void GetSelfBounds(Rect& rect) const override;
	// In Vyr_ShapeObjectLua.cpp and Vyr_LineObjectLua.cpp.
	const LuaProxyVTable& GetProxyVTable() const override;
	bool HitTest(float contentX, float contentY) override;
	void DidSetMask(BitmapMask* mask, Uniform* uniform) override;
	void SetSelfBounds(float width, float height) override;
	// A fill from a trimmed image-sheet frame is placed where its untrimmed frame would be.
	bool GetTrimmedFrameOffset(float& dx, float& dy, bool always) const override;
	void DidUpdateTransform(Matrix& srcToDst) override;

	// Whether the fill's texture coordinates carry a projective q.
	virtual bool IsProjective() const { return false; }

	// Takes the paint (null removes the fill).
	void SetFill(Paint* paint);
	void SetStroke(Paint* paint);
	Paint* GetFill() const;
	Paint* GetStroke() const;
	// Packed RGBA, red in the lowest byte; nothing without the paint.
	void SetFillColor(uint32_t rgba);
	void SetStrokeColor(uint32_t rgba);

	void SetInnerStrokeWidth(uint8_t width);
	void SetOuterStrokeWidth(uint8_t width);
	uint8_t GetInnerStrokeWidth() const;
	uint8_t GetOuterStrokeWidth() const;
	uint8_t GetStrokeWidth() const { return (uint8_t)(GetInnerStrokeWidth() + GetOuterStrokeWidth()); }

	void SetBlend(RenderTypes::_BlendType type);
	RenderTypes::_BlendType GetBlend() const;

	ShapePath& GetPath() const { return *fPath; }
	const RenderData& GetFillData() const { return fFillData; }
	// Null until the shape is first given a stroke.
	const RenderData* GetStrokeData() const { return fStrokeData; }
	// The fill's draw record when Draw, for an object it draws, inserts that one record (its
	// effect, if any, adding nothing) and does nothing else, a four-vertex strip in memory with compact vertices; null otherwise.
	// Reads only the object and its parts, so any thread may ask while the tree stands still.
	const RenderData* GetPlainQuad() const;

protected:
	// A draw made from the fill's, through the fill's effect when it has one.
	void DrawFill(Renderer& renderer, const RenderData& data) const;

private:
	void PreparePrograms(const Display& display);
	static void ClearPaintData(RenderData& data);
	RenderData& EnsureStrokeData();

	// The path and shaders first: every pass reads them, right after the base's fields.
	ShapePath* fPath;
	Shader* fFillShader;
	Shader* fStrokeShader;
	RenderData fFillData;
	RenderData* fStrokeData;
};

} // namespace Vyr
