-- Linear wipe: the image goes along a direction as progress grows.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "linearWipe"

kernel.uniformData =
{
	{ name = "direction", type = "vec2", default = { 1, 0 }, index = 0 },
	{ name = "smoothness", type = "scalar", default = 0, index = 1 },
	{ name = "progress", type = "scalar", default = 0, index = 2 },
}

kernel.vertex = [[
P_POSITION vec2 VertexKernel( P_POSITION vec2 position )
{
	return position;
}
]]

kernel.fragment = [[
uniform P_UV vec2 u_UserData0; // direction
uniform P_DEFAULT float u_UserData1; // smoothness
uniform P_DEFAULT float u_UserData2; // progress

// A smoothstep that stays defined when the band has no width.
P_DEFAULT float Edge( P_DEFAULT float at, P_DEFAULT float width, P_DEFAULT float x )
{
	return width > 0.0 ? smoothstep( at, at + width, x ) : step( at, x );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 direction = length( u_UserData0 ) > 0.0 ? normalize( u_UserData0 ) : vec2( 1.0, 0.0 );
	// Position along the direction, 0 where the wipe starts and 1 where it ends.
	P_UV float extent = 0.5 * ( abs( direction.x ) + abs( direction.y ) );
	P_UV float t = dot( texCoord - 0.5, direction ) / ( 2.0 * extent ) + 0.5;
	P_COLOR float keep = Edge( u_UserData2 * ( 1.0 + u_UserData1 ) - u_UserData1, u_UserData1, t );
	return OrvaneColorScale( texture2D( u_FillSampler0, texCoord ) * keep );
}
]]

return kernel
