-- Frosted glass: sampling displaced by noise that drifts with time.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "frostedGlass"

kernel.isTimeDependent = true

kernel.vertexData =
{
	{ name = "scale", default = 64, index = 0 },
}

kernel.fragment = [[
P_RANDOM float Random( P_RANDOM vec2 p )
{
	return fract( sin( dot( p, vec2( 12.9898, 78.233 ) ) ) * 43758.5453 );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_RANDOM vec2 seed = texCoord * v_UserData.x + fract( u_TotalTime );
	P_RANDOM vec2 noise = vec2( Random( seed ), Random( seed.yx + 3.7 ) ) - 0.5;
	// The displacement reaches a sixteenth of the scale in texels.
	P_UV vec2 offset = noise * u_TexelSize.xy * v_UserData.x / 16.0;
	return OrvaneColorScale( texture2D( u_FillSampler0, texCoord + offset ) );
}
]]

return kernel
