-- Bulge: pushes the image out from the centre (or pulls it in below 1).
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "bulge"

kernel.vertexData =
{
	{ name = "intensity", default = 1, index = 0 },
}

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 offset = texCoord - 0.5;
	P_UV float radius = length( offset ) * 2.0;
	if ( radius > 0.0 )
	{
		offset *= pow( radius, v_UserData.x ) / radius;
	}
	return OrvaneColorScale( texture2D( u_FillSampler0, 0.5 + offset ) );
}
]]

return kernel
