-- Per-pixel grey noise that changes every frame.
local kernel = {}

kernel.language = "glsl"
kernel.category = "generator"
kernel.name = "random"

kernel.isTimeDependent = true

kernel.fragment = [[
P_RANDOM float Random( P_RANDOM vec2 p )
{
	return fract( sin( dot( p, vec2( 12.9898, 78.233 ) ) ) * 43758.5453 );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_RANDOM float n = Random( texCoord + fract( u_TotalTime * 0.7548 ) );
	return OrvaneColorScale( vec4( vec3( n ), 1.0 ) );
}
]]

return kernel
