-- Invert: each channel becomes alpha minus itself.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "invert"

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	return OrvaneColorScale( vec4( color.a - color.rgb, color.a ) );
}
]]

return kernel
