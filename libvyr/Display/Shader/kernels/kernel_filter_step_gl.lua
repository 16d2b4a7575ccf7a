-- Luminance bands: transparent below the lower threshold, then the lower and higher colours.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "step"

kernel.uniformData =
{
	{ name = "lowerThreshold", type = "scalar", default = 0.25, index = 0 },
	{ name = "lowerColor", type = "vec4", default = { 0.1, 0.5, 1, 1 }, index = 1 },
	{ name = "higherThreshold", type = "scalar", default = 0.5, index = 2 },
	{ name = "higherColor", type = "vec4", default = { 0, 0, 1, 1 }, index = 3 },
}

kernel.fragment = [[
uniform P_DEFAULT float u_UserData0; // lowerThreshold
uniform P_COLOR vec4 u_UserData1; // lowerColor
uniform P_DEFAULT float u_UserData2; // higherThreshold
uniform P_COLOR vec4 u_UserData3; // higherColor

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
	P_COLOR vec4 band = lum < u_UserData0 ? vec4( 0.0 ) : ( lum < u_UserData2 ? u_UserData1 : u_UserData3 );
	return OrvaneColorScale( vec4( band.rgb * band.a, band.a ) * color.a );
}
]]

return kernel
