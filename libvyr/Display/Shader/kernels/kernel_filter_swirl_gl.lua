-- Swirl: a twist around the centre, strongest in the middle.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "swirl"

kernel.vertexData =
{
	{ name = "intensity", default = 0, index = 0 },
}

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 offset = texCoord - 0.5;
	P_UV float radius = length( offset );
	P_DEFAULT float twist = v_UserData.x * max( 0.5 - radius, 0.0 ) * 2.0;
	P_UV mat2 rotation = mat2( cos( twist ), sin( twist ), -sin( twist ), cos( twist ) );
	return OrvaneColorScale( texture2D( u_FillSampler0, rotation * offset + 0.5 ) );
}
]]

return kernel
