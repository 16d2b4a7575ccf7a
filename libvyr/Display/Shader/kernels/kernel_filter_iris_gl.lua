-- Iris: a circular opening around the centre; outside it is transparent.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "iris"

kernel.uniformData =
{
	{ name = "center", type = "vec2", default = { 0.5, 0.5 }, index = 0 },
	{ name = "aperture", type = "scalar", default = 0, index = 1 },
	{ name = "aspectRatio", type = "scalar", default = 1, index = 2 },
	{ name = "smoothness", type = "scalar", default = 0, index = 3 },
}

kernel.vertex = [[
P_POSITION vec2 VertexKernel( P_POSITION vec2 position )
{
	return position;
}
]]

kernel.fragment = [[
uniform P_UV vec2 u_UserData0; // center
uniform P_DEFAULT float u_UserData1; // aperture
uniform P_DEFAULT float u_UserData2; // aspectRatio
uniform P_DEFAULT float u_UserData3; // smoothness

// A smoothstep that stays defined when the band has no width.
P_DEFAULT float Edge( P_DEFAULT float at, P_DEFAULT float width, P_DEFAULT float x )
{
	return width > 0.0 ? smoothstep( at, at + width, x ) : step( at, x );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 offset = ( texCoord - u_UserData0 ) * vec2( u_UserData2, 1.0 );
	// An aperture of 1 opens to the farthest corner.
	P_UV float radius = length( offset ) / length( vec2( max( u_UserData2, 1.0 ), 1.0 ) );
	P_COLOR float open = 1.0 - Edge( u_UserData1, u_UserData3, radius );
	return OrvaneColorScale( texture2D( u_FillSampler0, texCoord ) * open );
}
]]

return kernel
