-- Vignette mask: transparent inside the inner radius, full beyond the outer one.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "vignetteMask"

kernel.vertexData =
{
	{ name = "innerRadius", default = 0.25, index = 0 },
	{ name = "outerRadius", default = 0.8, index = 1 },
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
	return OrvaneColorScale( color * Edge( v_UserData.x, v_UserData.y - v_UserData.x, d ) );
}
]]

return kernel
