-- Sepia tone, mixed in by intensity.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "sepia"

kernel.vertexData =
{
	{ name = "intensity", default = 1, index = 0 },
}

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_COLOR vec3 sepia = vec3(
		dot( color.rgb, vec3( 0.393, 0.769, 0.189 ) ),
		dot( color.rgb, vec3( 0.349, 0.686, 0.168 ) ),
		dot( color.rgb, vec3( 0.272, 0.534, 0.131 ) ) );
	return OrvaneColorScale( vec4( mix( color.rgb, min( sepia, color.a ), v_UserData.x ), color.a ) );
}
]]

return kernel
