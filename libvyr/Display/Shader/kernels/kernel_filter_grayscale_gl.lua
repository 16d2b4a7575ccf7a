-- Grayscale: the luminance of the colour.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "grayscale"

kernel.fragment = [[
P_COLOR float Luminance( P_COLOR vec3 c )
{
	return dot( c, vec3( 0.2125, 0.7154, 0.0721 ) );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	return OrvaneColorScale( vec4( vec3( Luminance( color.rgb ) ), color.a ) );
}
]]

return kernel
