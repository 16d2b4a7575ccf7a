-- Scatter: every pixel fetched from a random place nearby.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "scatter"

kernel.vertexData =
{
	{ name = "intensity", default = 0.5, index = 0 },
}

kernel.vertex = [[
P_POSITION vec2 VertexKernel( P_POSITION vec2 position )
{
	return position;
}
]]

kernel.fragment = [[
P_RANDOM float Random( P_RANDOM vec2 p )
{
	return fract( sin( dot( p, vec2( 12.9898, 78.233 ) ) ) * 43758.5453 );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_RANDOM vec2 noise = vec2( Random( texCoord ), Random( texCoord.yx + 5.3 ) ) - 0.5;
	// An intensity of 1 reaches 16 texels.
	P_UV vec2 offset = noise * v_UserData.x * 32.0 * u_TexelSize.xy;
	return OrvaneColorScale( texture2D( u_FillSampler0, texCoord + offset ) );
}
]]

return kernel
