-- Colour polynomial: each channel through its own cubic.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "colorPolynomial"

kernel.uniformData =
{
	{ name = "coefficients", type = "mat4", default = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }, index = 0 },
}

kernel.fragment = [[
uniform P_DEFAULT mat4 u_UserData0; // coefficients

P_COLOR vec3 Unpremultiply( P_COLOR vec4 c )
{
	return c.a > 0.0 ? c.rgb / c.a : vec3( 0.0 );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_COLOR vec4 c = vec4( Unpremultiply( color ), color.a );
	// Channel i takes the i-th group of four values: k0 + k1 c + k2 c^2 + k3 c^3.
	P_COLOR vec4 result;
	result.r = dot( u_UserData0[0], vec4( 1.0, c.r, c.r * c.r, c.r * c.r * c.r ) );
	result.g = dot( u_UserData0[1], vec4( 1.0, c.g, c.g * c.g, c.g * c.g * c.g ) );
	result.b = dot( u_UserData0[2], vec4( 1.0, c.b, c.b * c.b, c.b * c.b * c.b ) );
	result.a = dot( u_UserData0[3], vec4( 1.0, c.a, c.a * c.a, c.a * c.a * c.a ) );
	result = clamp( result, 0.0, 1.0 );
	return OrvaneColorScale( vec4( result.rgb * result.a, result.a ) );
}
]]

return kernel
