-- Brightness: adds the intensity to every channel.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "brightness"

kernel.vertexData =
{
	{ name = "intensity", default = 0, index = 0 },
}

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	color.rgb += v_UserData.x * color.a;
	return OrvaneColorScale( clamp( color, 0.0, 1.0 ) );
}
]]

return kernel
