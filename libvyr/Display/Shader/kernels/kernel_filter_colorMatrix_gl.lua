-- Colour matrix: each colour times the matrix, plus the bias.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "colorMatrix"

kernel.uniformData =
{
	{ name = "coefficients", type = "mat4", default = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }, index = 0 },
	{ name = "bias", type = "vec4", default = { 0, 0, 0, 0 }, index = 1 },
}

kernel.fragment = [[
uniform P_DEFAULT mat4 u_UserData0; // coefficients
uniform P_COLOR vec4 u_UserData1; // bias

P_COLOR vec3 Unpremultiply( P_COLOR vec4 c )
{
	return c.a > 0.0 ? c.rgb / c.a : vec3( 0.0 );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_COLOR vec4 straight = vec4( Unpremultiply( color ), color.a );
	P_COLOR vec4 result = clamp( u_UserData0 * straight + u_UserData1, 0.0, 1.0 );
	return OrvaneColorScale( vec4( result.rgb * result.a, result.a ) );
}
]]

return kernel
