-- Straighten: rotation in degrees, corrected for the aspect and zoomed to fill.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "straighten"

kernel.vertexData =
{
	{ name = "width", default = 1, index = 0 },
	{ name = "height", default = 1, index = 1 },
	{ name = "angle", default = 0, index = 2 },
}

kernel.vertex = [[
P_POSITION vec2 VertexKernel( P_POSITION vec2 position )
{
	return position;
}
]]

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 size = max( v_UserData.xy, vec2( 0.0001 ) );
	P_DEFAULT float a = radians( v_UserData.z );
	P_DEFAULT float c = abs( cos( a ) );
	P_DEFAULT float s = abs( sin( a ) );
	// The zoom at which the rotated image still covers the whole rectangle.
	P_UV float zoom = max( c + s * size.y / size.x, c + s * size.x / size.y );
	P_UV vec2 p = ( texCoord - 0.5 ) * size / zoom;
	P_UV vec2 q = mat2( cos( a ), sin( a ), -sin( a ), cos( a ) ) * p;
	return OrvaneColorScale( texture2D( u_FillSampler0, q / size + 0.5 ) );
}
]]

return kernel
