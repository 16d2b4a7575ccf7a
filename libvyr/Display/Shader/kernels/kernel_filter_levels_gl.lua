-- Input levels: black and white points, then gamma.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "levels"

kernel.vertexData =
{
	{ name = "white", default = 0.8431372549, index = 0 },
	{ name = "black", default = 0.5647058824, index = 1 },
	{ name = "gamma", default = 1.06, index = 2 },
}

kernel.fragment = [[
P_COLOR vec3 Unpremultiply( P_COLOR vec4 c )
{
	return c.a > 0.0 ? c.rgb / c.a : vec3( 0.0 );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_COLOR float range = max( v_UserData.x - v_UserData.y, 0.0001 );
	P_COLOR vec3 rgb = clamp( ( Unpremultiply( color ) - v_UserData.y ) / range, 0.0, 1.0 );
	rgb = pow( rgb, vec3( 1.0 / max( v_UserData.z, 0.0001 ) ) );
	return OrvaneColorScale( vec4( rgb * color.a, color.a ) );
}
]]

return kernel
