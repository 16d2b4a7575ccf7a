-- Dissolve: pixels whose noise value lies above the threshold vanish.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "dissolve"

kernel.vertexData =
{
	{ name = "threshold", default = 1, index = 0 },
}

kernel.fragment = [[
P_RANDOM float Random( P_RANDOM vec2 p )
{
	return fract( sin( dot( p, vec2( 12.9898, 78.233 ) ) ) * 43758.5453 );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_RANDOM float noise = Random( texCoord );
	return OrvaneColorScale( color * step( noise, v_UserData.x ) );
}
]]

return kernel
