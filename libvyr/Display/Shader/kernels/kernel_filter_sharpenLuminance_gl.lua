-- Sharpening of the luminance against its four neighbours.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "sharpenLuminance"

kernel.vertexData =
{
	{ name = "sharpness", default = 0, index = 0 },
}

kernel.fragment = [[
P_COLOR float Luminance( P_COLOR vec3 c )
{
	return dot( c, vec3( 0.2125, 0.7154, 0.0721 ) );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_COLOR float around = Luminance( texture2D( u_FillSampler0, texCoord + vec2( u_TexelSize.x, 0.0 ) ).rgb )
		+ Luminance( texture2D( u_FillSampler0, texCoord - vec2( u_TexelSize.x, 0.0 ) ).rgb )
		+ Luminance( texture2D( u_FillSampler0, texCoord + vec2( 0.0, u_TexelSize.y ) ).rgb )
		+ Luminance( texture2D( u_FillSampler0, texCoord - vec2( 0.0, u_TexelSize.y ) ).rgb );
	P_COLOR float detail = Luminance( color.rgb ) - around * 0.25;
	// The factor grows from 10 to 50 with sharpness; a tenth of it scales the detail.
	P_COLOR float factor = 10.0 + 40.0 * v_UserData.x;
	return OrvaneColorScale( vec4( clamp( color.rgb + detail * factor * 0.1, 0.0, color.a ), color.a ) );
}
]]

return kernel
