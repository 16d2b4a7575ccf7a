-- Lens halo: soft rings around a point.
local kernel = {}

kernel.language = "glsl"
kernel.category = "generator"
kernel.name = "lenticularHalo"

kernel.vertexData =
{
	{ name = "posX", default = 0.5, index = 0 },
	{ name = "posY", default = 0.5, index = 1 },
	{ name = "aspectRatio", default = 1, index = 2 },
	{ name = "seed", default = 0, index = 3 },
}

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 offset = ( texCoord - v_UserData.xy ) * vec2( v_UserData.z, 1.0 );
	P_UV float d = length( offset );
	P_DEFAULT float rings = 0.5 + 0.5 * sin( d * 60.0 + v_UserData.w * 6.28318531 );
	P_DEFAULT float glow = exp( -d * 4.0 );
	P_COLOR vec3 tint = 0.5 + 0.5 * cos( 6.28318531 * ( d * 3.0 + vec3( 0.0, 0.33, 0.67 ) + v_UserData.w ) );
	P_COLOR float a = clamp( glow * ( 0.4 + 0.6 * rings ), 0.0, 1.0 );
	return OrvaneColorScale( vec4( tint * a, a ) );
}
]]

return kernel
