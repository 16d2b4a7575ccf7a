-- Contrast around mid grey.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "contrast"

kernel.vertexData =
{
	{ name = "contrast", default = 1, index = 0 },
}

kernel.fragment = [[
P_COLOR vec3 Unpremultiply( P_COLOR vec4 c )
{
	return c.a > 0.0 ? c.rgb / c.a : vec3( 0.0 );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_COLOR vec3 rgb = clamp( ( Unpremultiply( color ) - 0.5 ) * v_UserData.x + 0.5, 0.0, 1.0 );
	return OrvaneColorScale( vec4( rgb * color.a, color.a ) );
}
]]

return kernel
