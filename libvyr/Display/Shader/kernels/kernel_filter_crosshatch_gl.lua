-- Cross-hatching: darker pixels get more layers of diagonal lines.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "crosshatch"

kernel.vertexData =
{
	{ name = "grain", default = 0, index = 0 },
}

kernel.vertex = [[
P_POSITION vec2 VertexKernel( P_POSITION vec2 position )
{
	return position;
}
]]

kernel.fragment = [[
P_RANDOM float Random( P_RANDOM vec2 p )
{
	return fract( sin( dot( p, vec2( 12.9898, 78.233 ) ) ) * 43758.5453 );
}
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
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	P_COLOR float lum = Luminance( Unpremultiply( color ) );
	P_UV vec2 p = texCoord / u_TexelSize.xy;
	// Grain roughens the lines with per-pixel noise.
	P_DEFAULT float jitter = ( Random( p ) - 0.5 ) * v_UserData.x * 4.0;
	P_DEFAULT float spacing = 10.0;
	P_COLOR float ink = 1.0;
	if ( lum < 0.8 && mod( p.x + p.y + jitter, spacing ) < 1.0 ) { ink = 0.0; }
	if ( lum < 0.6 && mod( p.x - p.y + jitter, spacing ) < 1.0 ) { ink = 0.0; }
	if ( lum < 0.4 && mod( p.x + p.y - spacing * 0.5 + jitter, spacing ) < 1.0 ) { ink = 0.0; }
	if ( lum < 0.2 && mod( p.x - p.y - spacing * 0.5 + jitter, spacing ) < 1.0 ) { ink = 0.0; }
	return OrvaneColorScale( vec4( vec3( ink ) * color.a, color.a ) );
}
]]

return kernel
