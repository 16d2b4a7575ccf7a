-- Median of the 3 x 3 neighbourhood, channel by channel.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "median"

kernel.fragment = [[
#define SORT( a, b ) { P_COLOR vec4 t = min( a, b ); b = max( a, b ); a = t; }

P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 p0 = texture2D( u_FillSampler0, texCoord + vec2( -1.0, -1.0 ) * u_TexelSize.xy );
	P_COLOR vec4 p1 = texture2D( u_FillSampler0, texCoord + vec2( 0.0, -1.0 ) * u_TexelSize.xy );
	P_COLOR vec4 p2 = texture2D( u_FillSampler0, texCoord + vec2( 1.0, -1.0 ) * u_TexelSize.xy );
	P_COLOR vec4 p3 = texture2D( u_FillSampler0, texCoord + vec2( -1.0, 0.0 ) * u_TexelSize.xy );
	P_COLOR vec4 p4 = texture2D( u_FillSampler0, texCoord );
	P_COLOR vec4 p5 = texture2D( u_FillSampler0, texCoord + vec2( 1.0, 0.0 ) * u_TexelSize.xy );
	P_COLOR vec4 p6 = texture2D( u_FillSampler0, texCoord + vec2( -1.0, 1.0 ) * u_TexelSize.xy );
	P_COLOR vec4 p7 = texture2D( u_FillSampler0, texCoord + vec2( 0.0, 1.0 ) * u_TexelSize.xy );
	P_COLOR vec4 p8 = texture2D( u_FillSampler0, texCoord + vec2( 1.0, 1.0 ) * u_TexelSize.xy );
	// A fixed network of nineteen compare-exchanges leaves the median in p4.
	SORT( p1, p2 ); SORT( p4, p5 ); SORT( p7, p8 );
	SORT( p0, p1 ); SORT( p3, p4 ); SORT( p6, p7 );
	SORT( p1, p2 ); SORT( p4, p5 ); SORT( p7, p8 );
	SORT( p0, p3 ); SORT( p5, p8 ); SORT( p4, p7 );
	SORT( p3, p6 ); SORT( p1, p4 ); SORT( p2, p5 );
	SORT( p4, p7 ); SORT( p4, p2 ); SORT( p6, p4 );
	SORT( p4, p2 );
	return OrvaneColorScale( p4 );
}
]]

return kernel
