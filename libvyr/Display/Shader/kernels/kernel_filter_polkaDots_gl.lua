-- Polka dots: a dot screen whose dots take the colour at their centre.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "polkaDots"

kernel.vertexData =
{
	{ name = "numPixels", default = 4, index = 0 },
	{ name = "dotRadius", default = 1, index = 1 },
	{ name = "aspectRatio", default = 1, index = 2 },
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
	P_UV vec2 block = u_TexelSize.xy * max( v_UserData.x, 1.0 ) * vec2( 1.0, v_UserData.z );
	P_UV vec2 centre = ( floor( texCoord / block ) + 0.5 ) * block;
	P_UV float d = length( ( texCoord - centre ) / block );
	P_COLOR float inside = 1.0 - step( 0.5 * v_UserData.y, d );
	return OrvaneColorScale( texture2D( u_FillSampler0, centre ) * inside );
}
]]

return kernel
