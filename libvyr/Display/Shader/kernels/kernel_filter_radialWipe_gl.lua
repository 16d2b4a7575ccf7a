-- Radial wipe: the image goes like a clock hand sweeping around the centre.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "radialWipe"

kernel.uniformData =
{
	{ name = "center", type = "vec2", default = { 0.5, 0.5 }, index = 0 },
	{ name = "progress", type = "scalar", default = 0, index = 1 },
	{ name = "axisOrientation", type = "scalar", default = 0, index = 2 },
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
uniform P_DEFAULT float u_UserData1; // progress
uniform P_DEFAULT float u_UserData2; // axisOrientation
uniform P_DEFAULT float u_UserData3; // smoothness

// A smoothstep that stays defined when the band has no width.
P_DEFAULT float Edge( P_DEFAULT float at, P_DEFAULT float width, P_DEFAULT float x )
{
	return width > 0.0 ? smoothstep( at, at + width, x ) : step( at, x );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 offset = texCoord - u_UserData0;
	// The sweep's angle as a fraction of a turn, starting from the axis.
	P_UV float turn = fract( atan( offset.y, offset.x ) / 6.28318531 - u_UserData2 + 1.0 );
	P_COLOR float keep = Edge( u_UserData1 * ( 1.0 + u_UserData3 ) - u_UserData3, u_UserData3, turn );
	return OrvaneColorScale( texture2D( u_FillSampler0, texCoord ) * keep );
}
]]

return kernel
