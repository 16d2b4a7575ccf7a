-- Channel offset: red shifted one way, blue the other.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "colorChannelOffset"

kernel.vertexData =
{
	{ name = "xTexels", default = 8, index = 0 },
	{ name = "yTexels", default = 8, index = 1 },
}

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 offset = v_UserData.xy * u_TexelSize.xy;
	P_COLOR vec4 centre = texture2D( u_FillSampler0, texCoord );
	P_COLOR float red = texture2D( u_FillSampler0, texCoord - offset ).r;
	P_COLOR float blue = texture2D( u_FillSampler0, texCoord + offset ).b;
	return OrvaneColorScale( vec4( red, centre.g, blue, centre.a ) );
}
]]

return kernel
