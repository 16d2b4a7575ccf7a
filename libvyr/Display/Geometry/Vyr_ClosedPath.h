// Vyr::ClosedPath: the base of shape paths: a fill and a stroke paint, the stroke's
// inner and outer widths, and the dirty bits that say which stages must run again.
#pragma once

#include "Display/Geometry/Vyr_DisplayPath.h"

#include <cstdint>

namespace Vyr
{

class Geometry;
class Paint;

class ClosedPath : public DisplayPath
{
public:
	enum Properties : uint8_t
	{
		kIsRectPath = 0x01,
		kIsFillWeakReference = 0x02,
		kIsFillLocked = 0x04,
		// The tesselator is a part of the path's own block, not deleted on its own.
		kHasInlineTesselator = 0x08,
		// The fill's texture coordinates were last written into its vertices and kept nowhere else.
		kFillTextureInVertices = 0x10,
	};

	enum DirtyFlags : uint16_t
	{
		kStrokeSource = 0x01,
		kStrokeSourceTexture = 0x02,
		kStroke = 0x04,
		kStrokeTexture = 0x08,
		kFillSource = 0x10,
		kFillSourceTexture = 0x20,
		kFill = 0x40,
		kFillTexture = 0x80,
		kFillSourceIndices = 0x100,
		kFillIndices = 0x200,
	};

	// Widths are kept in a byte: larger ones are clamped to this.
	static constexpr unsigned kMaxStrokeWidth = 255;

	ClosedPath();
	~ClosedPath() override;

	virtual bool SetSelfBounds(float width, float height);
	void SetObserver(DisplayObject* observer) override;
	void Translate(float dx, float dy) override;

	// A locked fill deletes the paint at once and keeps the old one.
	void SetFill(Paint* paint);
	void SwapFill(ClosedPath& other);
	void SetStroke(Paint* paint);
	Paint* GetFill() const { return fFill; }
	Paint* GetStroke() const { return fStroke; }

	void SetInnerStrokeWidth(float width);
	void SetOuterStrokeWidth(float width);
	unsigned GetInnerStrokeWidth() const { return fInnerStrokeWidth; }
	unsigned GetOuterStrokeWidth() const { return fOuterStrokeWidth; }

	bool HasFill() const;
	bool HasStroke() const;

	void UpdatePaint(RenderData& fill);
	void UpdateColor(RenderData& fill, uint8_t alpha);

	// The owner's stroke draw while it prepares; null otherwise.
	void SetStrokeData(RenderData* stroke) { fStrokeData = stroke; }
	RenderData* GetStrokeData() const { return fStrokeData; }

	bool IsProperty(uint8_t mask) const { return 0 != (fProperties & mask); }
	void SetProperty(uint8_t mask, bool on);
	uint16_t GetDirtyFlags() const { return fDirtyFlags; }
	bool IsDirty(uint16_t mask) const { return 0 != (fDirtyFlags & mask); }
	void Invalidate(uint16_t mask) { fDirtyFlags |= mask; }

protected:
	virtual Geometry* GetFillGeometry() const = 0;
	virtual Geometry* GetStrokeGeometry() const = 0;
	// Paints' texture-coordinate requests become the path's own bits.
	void TakePaintInvalidations();
	void ClearDirty(uint16_t mask) { fDirtyFlags &= (uint16_t)~mask; }

	Paint* fFill;
	Paint* fStroke;
	RenderData* fStrokeData;
	uint8_t fProperties;
	uint16_t fDirtyFlags;
	uint8_t fInnerStrokeWidth;
	uint8_t fOuterStrokeWidth;
};

} // namespace Vyr
