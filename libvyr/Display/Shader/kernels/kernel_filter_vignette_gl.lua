-- Vignette: edges darkened over a band of the given radius.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "vignette"

kernel.vertexData =
{
	{ name = "radius", default = 0.15, index = 0 },
}

kernel.fragment = [[
// A smoothstep that stays defined when the band has no width.
P_DEFAULT float Edge( P_DEFAULT float at, P_DEFAULT float width, P_DEFAULT float x )
{
	return width > 0.0 ? smoothstep( at, at + width, x ) : step( at, x );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_UV float d = distance( texCoord, vec2( 0.5 ) );
	P_COLOR float light = 1.0 - Edge( 0.5 - v_UserData.x, 2.0 * v_UserData.x, d );
	return OrvaneColorScale( vec4( color.rgb * light, color.a ) );
}
]]

return kernel
