-- One-dimensional Gaussian blur along y.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "blurVertical"

kernel.vertexData =
{
	{ name = "blurSize", default = 4, index = 0 },
	{ name = "sigma", default = 128, index = 1 },
}

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	// Nine taps spread over blurSize texels on each side, weighted by the Gaussian of sigma texels.
	P_UV vec2 stride = vec2( 0.0, u_TexelSize.y ) * ( v_UserData.x / 4.0 );
	P_DEFAULT float sigma = max( v_UserData.y, 0.0001 );
	P_COLOR vec4 sum = vec4( 0.0 );
	P_DEFAULT float total = 0.0;
	for ( int i = -4; i <= 4; i++ )
	{
		P_DEFAULT float d = float( i ) * v_UserData.x / 4.0;
		P_DEFAULT float w = exp( -0.5 * d * d / ( sigma * sigma ) );
		sum += w * texture2D( u_FillSampler0, texCoord + stride * float( i ) );
		total += w;
	}
	return OrvaneColorScale( sum / total );
}
]]

return kernel
