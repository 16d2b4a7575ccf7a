-- Sunbeams: rays of light from a point.
local kernel = {}

kernel.language = "glsl"
kernel.category = "generator"
kernel.name = "sunbeams"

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
	P_DEFAULT float angle = atan( offset.y, offset.x );
	P_DEFAULT float rays = 0.5 + 0.25 * sin( angle * 12.0 + v_UserData.w * 6.28318531 ) + 0.25 * sin( angle * 7.0 - v_UserData.w * 3.14159265 );
	P_COLOR float a = clamp( rays * exp( -d * 3.0 ) + exp( -d * 12.0 ), 0.0, 1.0 );
	return OrvaneColorScale( vec4( vec3( a ), a ) );
}
]]

return kernel
