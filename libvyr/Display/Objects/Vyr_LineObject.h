// Vyr::LineObject: a display object that draws an open polyline with one stroke paint.
// Points are kept relative to the line's position.
#pragma once

#include "Display/Objects/Vyr_DisplayObject.h"

#include "Renderer/Vyr_RenderData.h"
#include "Renderer/Vyr_RenderTypes.h"

namespace Vyr
{

class OpenPath;
class LuaProxyVTable;
class Paint;
class Shader;

class LineObject : public DisplayObject
{
public:
	// A line through the two points, positioned at the origin.
	static LineObject* NewLine(Vyr_Allocator* allocator, float x1, float y1, float x2, float y2);

	// Takes the path and becomes its observer.
	LineObject(Vyr_Allocator* allocator, OpenPath* path);
	~LineObject() override;

	bool UpdateTransform(const Matrix& parentToContent) override;
	void Prepare(const Display& display) override;
	void Draw(Renderer& renderer) const override;
	void GetSelfBounds(Rect& rect) const override;
	// In Vyr_ShapeObjectLua.cpp and Vyr_LineObjectLua.cpp.
	const LuaProxyVTable& GetProxyVTable() const override;
	bool ShouldOffsetWithAnchor() const override;

	void SetAnchorSegments(bool on);

	// Takes the paint; null removes the stroke.
	void SetStroke(Paint* paint);
	Paint* GetStroke() const;
	void SetStrokeColor(uint32_t rgba);
	// Negative and non-finite widths draw nothing.
	void SetStrokeWidth(float width);
	float GetStrokeWidth() const;
	// A point given in the line's parent space; refused (false) when not finite.
	bool Append(float x, float y);

	void SetBlend(RenderTypes::_BlendType type);
	RenderTypes::_BlendType GetBlend() const;

	OpenPath& GetPath() const { return *fPath; }
	const RenderData& GetStrokeData() const { return fStrokeData; }

private:
	RenderData fStrokeData;
	OpenPath* fPath;
	Shader* fStrokeShader;
	bool fAnchorSegments;
};

} // namespace Vyr
