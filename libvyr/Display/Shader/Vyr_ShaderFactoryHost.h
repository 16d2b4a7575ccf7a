#pragma once

// What the shader factory asks of the display that owns it.

struct Vyr_Allocator;

namespace Vyr
{

struct VertexAttributeSupport;

class MShaderFactoryHost
{
public:
	virtual ~MShaderFactoryHost() = default;

	virtual Vyr_Allocator* GetAllocator() const = 0;
	// The display default "isShaderCompilerVerbose".
	virtual bool IsShaderCompilerVerbose() const = 0;
	virtual void GetVertexAttributes(VertexAttributeSupport& support) const = 0;
};

} // namespace Vyr
