-- Duotone: luminance mapped between a dark and a light colour.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "duotone"

kernel.uniformData =
{
	{ name = "darkColor", type = "vec4", default = { 0, 0, 0.5, 1 }, index = 0 },
	{ name = "lightColor", type = "vec4", default = { 1, 0, 0, 1 }, index = 1 },
}

kernel.fragment = [[
uniform P_COLOR vec4 u_UserData0; // darkColor
uniform P_COLOR vec4 u_UserData1; // lightColor

P_COLOR float Luminance( P_COLOR vec3 c )
{
	return dot( c, vec3( 0.2125, 0.7154, 0.0721 ) );
}
P_COLOR vec3 Unpremultiply( P_COLOR vec4 c )
{
	return c.a > 0.0 ? c.rgb / c.a : vec3( 0.0 );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_COLOR float lum = Luminance( Unpremultiply( color ) );
	P_COLOR vec4 tone = mix( u_UserData0, u_UserData1, lum );
	return OrvaneColorScale( vec4( tone.rgb * tone.a, tone.a ) * color.a );
}
]]

return kernel
