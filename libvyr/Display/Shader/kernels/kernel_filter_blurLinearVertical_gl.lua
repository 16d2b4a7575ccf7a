-- Linearly sampled Gaussian blur along y.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "blurLinearVertical"

kernel.vertexData =
{
	{ name = "offset1", default = 1.3846153846, index = 0 },
	{ name = "offset2", default = 3.2307692308, index = 1 },
}

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	// Five taps whose offsets fall between texels, so that filtering does half the work.
	P_UV vec2 axis = vec2( 0.0, u_TexelSize.y );
	P_COLOR vec4 sum = texture2D( u_FillSampler0, texCoord ) * 0.2270270270;
	sum += texture2D( u_FillSampler0, texCoord + axis * v_UserData.x ) * 0.3162162162;
	sum += texture2D( u_FillSampler0, texCoord - axis * v_UserData.x ) * 0.3162162162;
	sum += texture2D( u_FillSampler0, texCoord + axis * v_UserData.y ) * 0.0702702703;
	sum += texture2D( u_FillSampler0, texCoord - axis * v_UserData.y ) * 0.0702702703;
	return OrvaneColorScale( sum );
}
]]

return kernel
