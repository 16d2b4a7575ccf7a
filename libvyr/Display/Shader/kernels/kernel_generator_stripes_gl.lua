-- Stripes: two on and two off lengths in pixels, rotated and shifted.
local kernel = {}

kernel.language = "glsl"
kernel.category = "generator"
kernel.name = "stripes"

kernel.uniformData =
{
	{ name = "periods", type = "vec4", default = { 1, 1, 1, 1 }, index = 0 },
	{ name = "angle", type = "scalar", default = 0, index = 1 },
	{ name = "translation", type = "scalar", default = 0, index = 2 },
}

kernel.vertex = [[
P_POSITION vec2 VertexKernel( P_POSITION vec2 position )
{
	return position;
}
]]

kernel.fragment = [[
uniform P_COLOR vec4 u_UserData0; // periods
uniform P_DEFAULT float u_UserData1; // angle
uniform P_DEFAULT float u_UserData2; // translation

P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_DEFAULT float a = radians( u_UserData1 );
	P_UV vec2 p = texCoord / u_TexelSize.xy;
	P_UV float x = dot( p, vec2( cos( a ), sin( a ) ) ) + u_UserData2;
	P_UV vec4 periods = max( u_UserData0, vec4( 0.0 ) );
	P_UV float total = periods.x + periods.y + periods.z + periods.w;
	P_UV float m = total > 0.0 ? mod( x, total ) : 0.0;
	P_COLOR float on = ( m < periods.x || ( m >= periods.x + periods.y && m < periods.x + periods.y + periods.z ) ) ? 1.0 : 0.0;
	return OrvaneColorScale( vec4( on ) );
}
]]

return kernel
