-- Linear gradient between two colours at two points.
local kernel = {}

kernel.language = "glsl"
kernel.category = "generator"
kernel.name = "linearGradient"

kernel.uniformData =
{
	{ name = "color1", type = "vec4", default = { 1, 0, 0, 1 }, index = 0 },
	{ name = "position1", type = "vec2", default = { 0, 0 }, index = 1 },
	{ name = "color2", type = "vec4", default = { 0, 0, 1, 1 }, index = 2 },
	{ name = "position2", type = "vec2", default = { 1, 1 }, index = 3 },
}

kernel.vertex = [[
P_POSITION vec2 VertexKernel( P_POSITION vec2 position )
{
	return position;
}
]]

kernel.fragment = [[
uniform P_COLOR vec4 u_UserData0; // color1
uniform P_UV vec2 u_UserData1; // position1
uniform P_COLOR vec4 u_UserData2; // color2
uniform P_UV vec2 u_UserData3; // position2

P_COLOR vec4 Premultiply( P_COLOR vec4 c )
{
	return vec4( c.rgb * c.a, c.a );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 span = u_UserData3 - u_UserData1;
	P_UV float lengthSquared = dot( span, span );
	P_UV float t = lengthSquared > 0.0 ? clamp( dot( texCoord - u_UserData1, span ) / lengthSquared, 0.0, 1.0 ) : 0.0;
	return OrvaneColorScale( Premultiply( mix( u_UserData0, u_UserData2, t ) ) );
}
]]

return kernel
