-- Chroma key: pixels whose chroma is close to the key colour become transparent.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "chromaKey"

kernel.uniformData =
{
	{ name = "sensitivity", type = "scalar", default = 0.4, index = 0 },
	{ name = "smoothing", type = "scalar", default = 0.1, index = 1 },
	{ name = "color", type = "vec4", default = { 1, 1, 1, 1 }, index = 2 },
}

kernel.fragment = [[
uniform P_DEFAULT float u_UserData0; // sensitivity
uniform P_DEFAULT float u_UserData1; // smoothing
uniform P_COLOR vec4 u_UserData2; // color

P_COLOR vec3 Unpremultiply( P_COLOR vec4 c )
{
	return c.a > 0.0 ? c.rgb / c.a : vec3( 0.0 );
}
// A smoothstep that stays defined when the band has no width.
P_DEFAULT float Edge( P_DEFAULT float at, P_DEFAULT float width, P_DEFAULT float x )
{
	return width > 0.0 ? smoothstep( at, at + width, x ) : step( at, x );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_COLOR vec3 rgb = Unpremultiply( color );
	// Compare in the Cb and Cr plane, where lighting changes little.
	P_COLOR vec2 key = vec2( dot( u_UserData2.rgb, vec3( -0.1687, -0.3313, 0.5 ) ), dot( u_UserData2.rgb, vec3( 0.5, -0.4187, -0.0813 ) ) );
	P_COLOR vec2 chroma = vec2( dot( rgb, vec3( -0.1687, -0.3313, 0.5 ) ), dot( rgb, vec3( 0.5, -0.4187, -0.0813 ) ) );
	P_COLOR float distanceToKey = distance( chroma, key );
	P_COLOR float keep = Edge( u_UserData0, u_UserData1, distanceToKey );
	return OrvaneColorScale( color * keep );
}
]]

return kernel
