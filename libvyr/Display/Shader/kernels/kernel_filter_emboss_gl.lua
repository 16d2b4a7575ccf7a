-- Emboss: relief from the difference of two diagonal neighbours.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "emboss"

kernel.vertexData =
{
	{ name = "intensity", default = 1, index = 0 },
}

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_COLOR vec4 before = texture2D( u_FillSampler0, texCoord - u_TexelSize.xy );
	P_COLOR vec4 after = texture2D( u_FillSampler0, texCoord + u_TexelSize.xy );
	P_COLOR vec3 relief = clamp( vec3( 0.5 ) + ( before.rgb - after.rgb ) * v_UserData.x, 0.0, 1.0 );
	return OrvaneColorScale( vec4( relief * color.a, color.a ) );
}
]]

return kernel
