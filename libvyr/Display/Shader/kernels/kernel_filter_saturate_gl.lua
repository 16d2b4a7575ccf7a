-- Saturation: the colour pushed away from (or toward) its luminance.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "saturate"

kernel.vertexData =
{
	{ name = "intensity", default = 1, index = 0 },
}

kernel.fragment = [[
P_COLOR float Luminance( P_COLOR vec3 c )
{
	return dot( c, vec3( 0.2125, 0.7154, 0.0721 ) );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_COLOR vec3 grey = vec3( Luminance( color.rgb ) );
	return OrvaneColorScale( vec4( clamp( mix( grey, color.rgb, v_UserData.x ), 0.0, color.a ), color.a ) );
}
]]

return kernel
