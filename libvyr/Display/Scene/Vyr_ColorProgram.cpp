/*
 * Supplies the shader sources for fills that have a colour per vertex and no texture, and
 * assembles them into a Program. MASK_COUNT decides at shader compile time how many mask
 * coordinates and samples are used.
 */
#include "Display/Scene/Vyr_ColorProgram.h"

#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_ProgramHeader.h"

namespace Vyr
{

namespace
{

// Each position gets a third component of 1 so that the 3x3 mask matrices can also translate. The
// z of a_Position is ignored.
const char kVertexSource[] = R"(
attribute vec3 a_Position;
attribute vec4 a_ColorScale;
uniform mat4 u_ViewProjectionMatrix;
uniform mat3 u_MaskMatrix0;
uniform mat3 u_MaskMatrix1;
uniform mat3 u_MaskMatrix2;
varying P_COLOR vec4 v_Color;
varying P_UV vec2 v_MaskUV0;
varying P_UV vec2 v_MaskUV1;
varying P_UV vec2 v_MaskUV2;
void main()
{
	vec3 position = vec3(a_Position.xy, 1.0);
#if MASK_COUNT > 0
	v_MaskUV0 = (u_MaskMatrix0 * position).xy;
#endif
#if MASK_COUNT > 1
	v_MaskUV1 = (u_MaskMatrix1 * position).xy;
#endif
#if MASK_COUNT > 2
	v_MaskUV2 = (u_MaskMatrix2 * position).xy;
#endif
	v_Color = a_ColorScale;
	gl_Position = u_ViewProjectionMatrix * vec4(a_Position.xy, 0.0, 1.0);
}
)";

// A mask's red channel scales all four components, alpha included: red 0.5 turns (1, 0, 0, 1) into
// (0.5, 0, 0, 0.5).
const char kFragmentSource[] = R"(
uniform sampler2D u_MaskSampler0;
uniform sampler2D u_MaskSampler1;
uniform sampler2D u_MaskSampler2;
varying P_COLOR vec4 v_Color;
varying P_UV vec2 v_MaskUV0;
varying P_UV vec2 v_MaskUV1;
varying P_UV vec2 v_MaskUV2;
void main()
{
	P_COLOR vec4 color = v_Color;
#if MASK_COUNT > 0
	color *= texture2D(u_MaskSampler0, v_MaskUV0).r;
#endif
#if MASK_COUNT > 1
	color *= texture2D(u_MaskSampler1, v_MaskUV1).r;
#endif
#if MASK_COUNT > 2
	color *= texture2D(u_MaskSampler2, v_MaskUV2).r;
#endif
	gl_FragColor = color;
}
)";

} // namespace

Program* NewColorProgram(Vyr_Allocator* allocator)
{
	Program* program = new Program(allocator);
	ProgramHeader header;
	program->SetHeaderSource(Program::HeaderForLanguage(Program::kDefaultLanguage, header));
	program->SetVertexShaderSource(kVertexSource);
	program->SetFragmentShaderSource(kFragmentSource);
	return program;
}

} // namespace Vyr
