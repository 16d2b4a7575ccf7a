-- Checkerboard of xStep by yStep squares in two colours.
local kernel = {}

kernel.language = "glsl"
kernel.category = "generator"
kernel.name = "checkerboard"

kernel.uniformData =
{
	{ name = "color1", type = "vec4", default = { 1, 0, 0, 1 }, index = 0 },
	{ name = "color2", type = "vec4", default = { 0, 0, 1, 1 }, index = 1 },
	{ name = "xStep", type = "scalar", default = 3, index = 2 },
	{ name = "yStep", type = "scalar", default = 3, index = 3 },
}

kernel.fragment = [[
uniform P_COLOR vec4 u_UserData0; // color1
uniform P_COLOR vec4 u_UserData1; // color2
uniform P_DEFAULT float u_UserData2; // xStep
uniform P_DEFAULT float u_UserData3; // yStep

P_COLOR vec4 Premultiply( P_COLOR vec4 c )
{
	return vec4( c.rgb * c.a, c.a );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 cell = floor( texCoord * vec2( u_UserData2, u_UserData3 ) );
	P_COLOR vec4 color = mod( cell.x + cell.y, 2.0 ) < 0.5 ? u_UserData0 : u_UserData1;
	return OrvaneColorScale( Premultiply( color ) );
}
]]

return kernel
