#pragma once

// What an effect tells the paint that holds it: its parameters changed, its object must
// be drawn again, or a GPU resource it gave up should go with the object's releases.

namespace Vyr
{

class CPUResource;

class MShaderPaint
{
public:
	enum _DataKind
	{
		kVertexData = 0,
		kUniformData,
	};

	virtual ~MShaderPaint() = default;

	// The paint's geometry or uniforms must pick up new values; implies a redraw.
	virtual void DidChangeShaderData(_DataKind kind) = 0;
	virtual void InvalidateObject() = 0;
	virtual void QueueRelease(CPUResource* resource) = 0;
};

} // namespace Vyr
