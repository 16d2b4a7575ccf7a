-- Monotone: the luminance overlaid with a colour, mixed in by its alpha.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "monotone"

kernel.vertexData =
{
	{ name = "r", default = 0, index = 0 },
	{ name = "g", default = 0, index = 1 },
	{ name = "b", default = 0, index = 2 },
	{ name = "a", default = 1, index = 3 },
}

kernel.fragment = [[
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
	P_COLOR vec3 rgb = Unpremultiply( color );
	P_COLOR float lum = Luminance( rgb );
	P_COLOR vec3 tint = v_UserData.rgb;
	P_COLOR vec3 overlay = lum < 0.5 ? 2.0 * lum * tint : 1.0 - 2.0 * ( 1.0 - lum ) * ( 1.0 - tint );
	P_COLOR vec3 result = mix( rgb, overlay, v_UserData.a );
	return OrvaneColorScale( vec4( result * color.a, color.a ) );
}
]]

return kernel
