-- Zoom blur: samples averaged along the line toward a centre point.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "zoomBlur"

kernel.vertexData =
{
	{ name = "u", default = 0.5, index = 0 },
	{ name = "v", default = 0.5, index = 1 },
	{ name = "intensity", default = 0.5, index = 2 },
}

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 toward = ( v_UserData.xy - texCoord ) * v_UserData.z * 0.125;
	P_COLOR vec4 sum = vec4( 0.0 );
	for ( int i = 0; i < 8; i++ )
	{
		sum += texture2D( u_FillSampler0, texCoord + toward * float( i ) / 7.0 );
	}
	return OrvaneColorScale( sum / 8.0 );
}
]]

return kernel
