-- Radial gradient from the first colour at the inner radius to the second at the outer one.
local kernel = {}

kernel.language = "glsl"
kernel.category = "generator"
kernel.name = "radialGradient"

kernel.uniformData =
{
	{ name = "aspectRatio", type = "scalar", default = 1, index = 0 },
	{ name = "center_and_radiuses", type = "vec4", default = { 0.5, 0.5, 0.125, 0.25 }, index = 1 },
	{ name = "color1", type = "vec4", default = { 1, 0, 0, 1 }, index = 2 },
	{ name = "color2", type = "vec4", default = { 0, 0, 1, 1 }, index = 3 },
}

kernel.vertex = [[
P_POSITION vec2 VertexKernel( P_POSITION vec2 position )
{
	return position;
}
]]

kernel.fragment = [[
uniform P_DEFAULT float u_UserData0; // aspectRatio
uniform P_COLOR vec4 u_UserData1; // center_and_radiuses
uniform P_COLOR vec4 u_UserData2; // color1
uniform P_COLOR vec4 u_UserData3; // color2

P_COLOR vec4 Premultiply( P_COLOR vec4 c )
{
	return vec4( c.rgb * c.a, c.a );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV float d = length( ( texCoord - u_UserData1.xy ) * vec2( u_UserData0, 1.0 ) );
	P_UV float range = u_UserData1.w - u_UserData1.z;
	P_UV float t = range > 0.0 ? clamp( ( d - u_UserData1.z ) / range, 0.0, 1.0 ) : step( u_UserData1.z, d );
	return OrvaneColorScale( Premultiply( mix( u_UserData2, u_UserData3, t ) ) );
}
]]

return kernel
