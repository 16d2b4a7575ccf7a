-- Exposure in photographic stops.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "exposure"

kernel.vertexData =
{
	{ name = "exposure", default = 0, index = 0 },
}

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	return OrvaneColorScale( vec4( clamp( color.rgb * pow( 2.0, v_UserData.x ), 0.0, color.a ), color.a ) );
}
]]

return kernel
