-- Hue rotation by an angle in degrees, keeping luminance.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "hue"

kernel.vertexData =
{
	{ name = "angle", default = 0, index = 0 },
}

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_DEFAULT float a = radians( v_UserData.x );
	P_DEFAULT float c = cos( a );
	P_DEFAULT float s = sin( a );
	// Rotation about the grey axis, with the luminance weights kept.
	P_COLOR mat3 rotation = mat3(
		0.213 + c * 0.787 - s * 0.213, 0.213 - c * 0.213 + s * 0.143, 0.213 - c * 0.213 - s * 0.787,
		0.715 - c * 0.715 - s * 0.715, 0.715 + c * 0.285 + s * 0.140, 0.715 - c * 0.715 + s * 0.715,
		0.072 - c * 0.072 + s * 0.928, 0.072 - c * 0.072 - s * 0.283, 0.072 + c * 0.928 + s * 0.072 );
	return OrvaneColorScale( vec4( clamp( rotation * color.rgb, 0.0, color.a ), color.a ) );
}
]]

return kernel
