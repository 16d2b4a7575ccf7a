#pragma once

// The state of one draw as a display object hands it to the renderer.

#include "Renderer/Vyr_BlendMode.h"
#include "Renderer/Vyr_RenderTypes.h"

namespace Vyr
{

class Geometry;
class Program;
class Texture;
class Uniform;

struct RenderData
{
	RenderData();

	void Log(const char* label) const;

	Geometry* fGeometry;
	Program* fProgram;
	Texture* fFillTexture0;
	Texture* fFillTexture1;
	Texture* fMaskTexture;
	Uniform* fMaskUniform;
	Uniform* fUserUniform0;
	Uniform* fUserUniform1;
	Uniform* fUserUniform2;
	Uniform* fUserUniform3;
	BlendMode fBlendMode;
	RenderTypes::_BlendEquation fBlendEquation;
};

} // namespace Vyr
