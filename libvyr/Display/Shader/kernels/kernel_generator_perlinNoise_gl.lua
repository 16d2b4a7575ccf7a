-- Gradient noise between two colours.
local kernel = {}

kernel.language = "glsl"
kernel.category = "generator"
kernel.name = "perlinNoise"

kernel.uniformData =
{
	{ name = "color1", type = "vec4", default = { 1, 0, 0, 1 }, index = 0 },
	{ name = "color2", type = "vec4", default = { 0, 0, 1, 1 }, index = 1 },
	{ name = "scale", type = "scalar", default = 8, index = 2 },
}

kernel.vertex = [[
P_POSITION vec2 VertexKernel( P_POSITION vec2 position )
{
	return position;
}
]]

kernel.fragment = [[
uniform P_COLOR vec4 u_UserData0; // color1
uniform P_COLOR vec4 u_UserData1; // color2
uniform P_DEFAULT float u_UserData2; // scale

P_COLOR vec4 Premultiply( P_COLOR vec4 c )
{
	return vec4( c.rgb * c.a, c.a );
}

P_RANDOM vec2 Gradient( P_RANDOM vec2 cell )
{
	P_RANDOM float angle = 6.28318531 * fract( sin( dot( cell, vec2( 127.1, 311.7 ) ) ) * 43758.5453 );
	return vec2( cos( angle ), sin( angle ) );
}

// Gradient noise: random gradients at the lattice points, blended with a quintic fade.
P_DEFAULT float GradientNoise( P_UV vec2 p )
{
	P_UV vec2 i = floor( p );
	P_UV vec2 f = p - i;
	P_UV vec2 fade = f * f * f * ( f * ( f * 6.0 - 15.0 ) + 10.0 );
	P_DEFAULT float a = dot( Gradient( i ), f );
	P_DEFAULT float b = dot( Gradient( i + vec2( 1.0, 0.0 ) ), f - vec2( 1.0, 0.0 ) );
	P_DEFAULT float c = dot( Gradient( i + vec2( 0.0, 1.0 ) ), f - vec2( 0.0, 1.0 ) );
	P_DEFAULT float d = dot( Gradient( i + vec2( 1.0, 1.0 ) ), f - vec2( 1.0, 1.0 ) );
	return mix( mix( a, b, fade.x ), mix( c, d, fade.x ), fade.y ) * 1.41421356;
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_DEFAULT float n = 0.5 + 0.5 * GradientNoise( texCoord * u_UserData2 );
	return OrvaneColorScale( Premultiply( mix( u_UserData0, u_UserData1, clamp( n, 0.0, 1.0 ) ) ) );
}
]]

return kernel
