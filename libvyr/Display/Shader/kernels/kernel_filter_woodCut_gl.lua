-- Woodcut: black ink on white where the image is dark or has edges.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "woodCut"

kernel.vertexData =
{
	{ name = "intensity", default = 0.5, index = 0 },
}

kernel.vertex = [[
P_POSITION vec2 VertexKernel( P_POSITION vec2 position )
{
	return position;
}
]]

kernel.fragment = [[
P_COLOR float Luminance( P_COLOR vec3 c )
{
	return dot( c, vec3( 0.2125, 0.7154, 0.0721 ) );
}
P_COLOR vec3 Unpremultiply( P_COLOR vec4 c )
{
	return c.a > 0.0 ? c.rgb / c.a : vec3( 0.0 );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 t = u_TexelSize.xy;
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_COLOR float lum = Luminance( Unpremultiply( color ) );
	P_COLOR float gx = Luminance( texture2D( u_FillSampler0, texCoord + vec2( t.x, 0.0 ) ).rgb ) - Luminance( texture2D( u_FillSampler0, texCoord - vec2( t.x, 0.0 ) ).rgb );
	P_COLOR float gy = Luminance( texture2D( u_FillSampler0, texCoord + vec2( 0.0, t.y ) ).rgb ) - Luminance( texture2D( u_FillSampler0, texCoord - vec2( 0.0, t.y ) ).rgb );
	P_COLOR float edge = length( vec2( gx, gy ) );
	P_COLOR float paper = step( 0.5, lum - edge * v_UserData.x * 4.0 );
	return OrvaneColorScale( vec4( vec3( paper ) * color.a, color.a ) );
}
]]

return kernel
