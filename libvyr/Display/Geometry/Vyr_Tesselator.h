// Vyr::Tesselator: turns one shape's parameters into flat arrays of 2-D points (stroke
// vertices and their texture coordinates) in the shape's local space, centred on its
// origin with y downwards. Vyr::TesselatorShape adds the fill of closed shapes.
#pragma once

#include "Core/Vyr_Array.h"
#include "Display/Geometry/Vyr_Matrix.h"
#include "Renderer/Vyr_Geometry.h"

namespace Vyr
{

class Transform;

typedef Array<Vertex2> VertexArray;
typedef Array<uint16_t> IndexArray;

class Tesselator
{
public:
	enum Type
	{
		kNone = 0,
		kLine,
		kCircle,
		kPolygon,
		kRect,
		kRoundedRect,
		kMesh,
	};

	Tesselator();
	virtual ~Tesselator();

	Tesselator(const Tesselator&) = delete;
	Tesselator& operator=(const Tesselator&) = delete;

	virtual void GenerateStroke(VertexArray& out) = 0;
	// Runs along the strip: u from 0 to 1, v alternating between the two sides.
	virtual void GenerateStrokeTexture(VertexArray& out, int vertexCount);
	virtual void GetSelfBounds(Rect& out) = 0;
	virtual Geometry::_Mode GetStrokePrimitive() const { return Geometry::kTriangleStrip; }
	virtual int GetStrokeVertexCount() const = 0;
	virtual int GetType() const { return kNone; }

	void SetInnerWidth(float width);
	void SetOuterWidth(float width);
	void SetWidth(float width);
	float GetInnerWidth() const { return fInnerWidth; }
	float GetOuterWidth() const { return fOuterWidth; }

	// How many times a quarter arc of this radius is halved: 1 to 8.
	static int SubdivisionDepth(float radius);

protected:
	// Quarter arcs of the unit circle; points append into out.
	void SubdivideFill(VertexArray& out, Vertex2 a, Vertex2 b, int level) const;
	void SubdivideStroke(VertexArray& out, Vertex2 a, Vertex2 b, int level) const;
	static void AppendStrokePair(VertexArray& out, Vertex2 point);
	// Scales the first point of every pair by inner and the second by outer.
	static void ScaleStrokePairs(VertexArray& out, int first, int end, float inner, float outer);

	static const Vertex2 kQuadrantPoints[5];

	int fMaxSubdivideDepth;
	float fInnerWidth;
	float fOuterWidth;
};

class TesselatorShape : public Tesselator
{
public:
	TesselatorShape();

	virtual void GenerateFill(VertexArray& out) = 0;
	virtual void GenerateFillTexture(VertexArray& out, const Transform& textureTransform) = 0;
	virtual void GenerateFillIndices(IndexArray& out);
	virtual Geometry::_Mode GetFillPrimitive() const { return Geometry::kTriangleStrip; }
	virtual int GetFillVertexCount() const = 0;
	virtual bool SetSelfBounds(float width, float height);

	void SetTextureScale(float sx, float sy)
	{
		fTextureScaleX = sx;
		fTextureScaleY = sy;
	}
	float GetTextureScaleX() const { return fTextureScaleX; }
	float GetTextureScaleY() const { return fTextureScaleY; }

protected:
	bool HasTextureScale() const;
	// Multiplies the points from first on by the texture scale, a zero factor read as 1.
	void ApplyTextureScale(VertexArray& out, int first) const;
	// Scale, then rotate by minus the rotation, then translate by (x + 0.5, y + 0.5).
	static Matrix TextureMatrix(const Transform& transform, float sx, float sy);
	// Values, not the cached matrix: a transform whose matrix was dropped may still be the identity.
	static bool IsIdentityTransform(const Transform& transform);

	float fTextureScaleX;
	float fTextureScaleY;
};

} // namespace Vyr
