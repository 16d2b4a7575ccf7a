-- Pixelate: square blocks of numPixels texels.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "pixelate"

kernel.vertexData =
{
	{ name = "numPixels", default = 4, index = 0 },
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
	P_UV vec2 block = u_TexelSize.xy * max( v_UserData.x, 1.0 );
	P_UV vec2 centre = ( floor( texCoord / block ) + 0.5 ) * block;
	return OrvaneColorScale( texture2D( u_FillSampler0, centre ) );
}
]]

return kernel
