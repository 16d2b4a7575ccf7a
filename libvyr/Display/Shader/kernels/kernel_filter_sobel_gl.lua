-- Sobel edge detection on the luminance.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "sobel"

kernel.fragment = [[
P_COLOR float Luminance( P_COLOR vec3 c )
{
	return dot( c, vec3( 0.2125, 0.7154, 0.0721 ) );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 t = u_TexelSize.xy;
	P_COLOR float tl = Luminance( texture2D( u_FillSampler0, texCoord + vec2( -t.x, -t.y ) ).rgb );
	P_COLOR float tc = Luminance( texture2D( u_FillSampler0, texCoord + vec2( 0.0, -t.y ) ).rgb );
	P_COLOR float tr = Luminance( texture2D( u_FillSampler0, texCoord + vec2( t.x, -t.y ) ).rgb );
	P_COLOR float ml = Luminance( texture2D( u_FillSampler0, texCoord + vec2( -t.x, 0.0 ) ).rgb );
	P_COLOR float mr = Luminance( texture2D( u_FillSampler0, texCoord + vec2( t.x, 0.0 ) ).rgb );
	P_COLOR float bl = Luminance( texture2D( u_FillSampler0, texCoord + vec2( -t.x, t.y ) ).rgb );
	P_COLOR float bc = Luminance( texture2D( u_FillSampler0, texCoord + vec2( 0.0, t.y ) ).rgb );
	P_COLOR float br = Luminance( texture2D( u_FillSampler0, texCoord + vec2( t.x, t.y ) ).rgb );
	P_COLOR float gx = ( tr + 2.0 * mr + br ) - ( tl + 2.0 * ml + bl );
	P_COLOR float gy = ( bl + 2.0 * bc + br ) - ( tl + 2.0 * tc + tr );
	P_COLOR float alpha = texture2D( u_FillSampler0, texCoord ).a;
	return OrvaneColorScale( vec4( vec3( clamp( length( vec2( gx, gy ) ), 0.0, 1.0 ) ) * alpha, alpha ) );
}
]]

return kernel
