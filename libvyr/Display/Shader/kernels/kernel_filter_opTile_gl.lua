-- Op-art tiling: a rotated grid of tiles, each a scaled copy of what lies under it.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "opTile"

kernel.vertexData =
{
	{ name = "numPixels", default = 8, index = 0 },
	{ name = "angle", default = 0, index = 1 },
	{ name = "scale", default = 2.8, index = 2 },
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
	P_UV float size = max( v_UserData.x, 1.0 );
	P_DEFAULT float a = radians( v_UserData.y );
	P_UV mat2 rotation = mat2( cos( a ), sin( a ), -sin( a ), cos( a ) );
	P_UV vec2 p = rotation * ( texCoord / u_TexelSize.xy );
	P_UV vec2 tile = ( floor( p / size ) + 0.5 ) * size;
	P_UV vec2 local = ( p - tile ) * v_UserData.z;
	P_UV vec2 q = ( tile + local ) * rotation;
	return OrvaneColorScale( texture2D( u_FillSampler0, clamp( q * u_TexelSize.xy, 0.0, 1.0 ) ) );
}
]]

return kernel
