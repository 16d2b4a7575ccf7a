// Vyr::DisplayShaderFactoryHost: what the display's effect factory reads of the display:
// its allocator, the verbose-compilation default and the device's vertex attributes.
#pragma once

#include "Display/Shader/Vyr_ShaderFactoryHost.h"

namespace Vyr
{

class Display;

class DisplayShaderFactoryHost : public MShaderFactoryHost
{
public:
	explicit DisplayShaderFactoryHost(const Display& display) :
		fDisplay(display)
	{
	}

	Vyr_Allocator* GetAllocator() const override;
	bool IsShaderCompilerVerbose() const override;
	void GetVertexAttributes(VertexAttributeSupport& support) const override;

private:
	const Display& fDisplay;
};

} // namespace Vyr
