// Vyr::OpenPath: the path of a line: its points, their bounds and one stroke paint,
// generated as an open polyline into a triangle strip.
#pragma once

#include "Core/Vyr_Rect.h"
#include "Display/Geometry/Vyr_DisplayPath.h"
#include "Display/Geometry/Vyr_PathVertexArrays.h"

#include <cstdint>

struct Vyr_Allocator;

namespace Vyr
{

class Paint;

class OpenPath : public DisplayPath
{
public:
	enum DirtyFlags : uint8_t
	{
		kStrokeSource = 0x01,
		kStrokeSourceTexture = 0x02,
		kStroke = 0x04,
		kStrokeTexture = 0x08,
	};

	explicit OpenPath(Vyr_Allocator* allocator);
	~OpenPath() override;

	void Update(RenderData& stroke, const Matrix& toContent) override;
	void UpdateResources(Renderer& renderer) const override;
	void Translate(float dx, float dy) override;
	void GetSelfBounds(Rect& out) const override;
	void SetObserver(DisplayObject* observer) override;

	// A negative index appends. Non-finite points are refused (false): they have no place.
	bool Insert(int index, Vertex2 point);
	void Remove(int index);
	const VertexArray& GetPoints() const { return fPoints; }

	void SetStrokePaint(Paint* paint);
	Paint* GetStrokePaint() const { return fStroke; }
	void SetStrokeWidth(float width);
	float GetStrokeWidth() const { return fStrokeWidth; }
	bool HasStroke() const;

	void UpdatePaint(RenderData& stroke);
	void UpdateColor(uint8_t alpha);

	unsigned GetStrokeVertexCount() const;
	bool SetStrokeVertexColor(unsigned index, uint32_t rgba);

	Geometry* GetStrokeGeometry() const { return fStrokeGeometry; }
	uint8_t GetDirtyFlags() const { return fDirtyFlags; }
	void Invalidate(uint8_t mask) { fDirtyFlags |= mask; }

private:
	void RebuildBounds();

	Paint* fStroke;
	Geometry* fStrokeGeometry;
	PathVertexArrays fStrokeArrays;
	VertexArray fPoints;
	Rect fBounds;
	float fStrokeWidth;
	uint8_t fDirtyFlags;
};

} // namespace Vyr
