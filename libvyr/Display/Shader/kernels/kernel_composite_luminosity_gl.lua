-- Luminosity: the luminance of the blend with the hue and saturation of the base.
local kernel = {}

kernel.language = "glsl"
kernel.category = "composite"
kernel.name = "luminosity"

kernel.vertexData =
{
	{ name = "alpha", default = 1, index = 0 },
}

kernel.fragment = [[
P_COLOR float Lum( P_COLOR vec3 c )
{
	return dot( c, vec3( 0.3, 0.59, 0.11 ) );
}

P_COLOR vec3 ClipColor( P_COLOR vec3 c )
{
	P_COLOR float l = Lum( c );
	P_COLOR float n = min( min( c.r, c.g ), c.b );
	P_COLOR float x = max( max( c.r, c.g ), c.b );
	if ( n < 0.0 )
	{
		c = l + ( c - l ) * l / max( l - n, 0.0001 );
	}
	if ( x > 1.0 )
	{
		c = l + ( c - l ) * ( 1.0 - l ) / max( x - l, 0.0001 );
	}
	return c;
}

P_COLOR vec3 SetLum( P_COLOR vec3 c, P_COLOR float l )
{
	return ClipColor( c + ( l - Lum( c ) ) );
}

P_COLOR float Sat( P_COLOR vec3 c )
{
	return max( max( c.r, c.g ), c.b ) - min( min( c.r, c.g ), c.b );
}

// The colour rescaled so that its saturation becomes s, keeping its hue.
P_COLOR vec3 SetSat( P_COLOR vec3 c, P_COLOR float s )
{
	P_COLOR float n = min( min( c.r, c.g ), c.b );
	P_COLOR float range = max( max( c.r, c.g ), c.b ) - n;
	return range > 0.0 ? ( c - n ) * s / range : vec3( 0.0 );
}
P_COLOR vec3 Blend( P_COLOR vec3 b, P_COLOR vec3 s )
{
	return SetLum( b, Lum( s ) );
}

P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	// Blend modes work on straight colour; the result is mixed with the base by alpha.
	P_COLOR vec4 base = texture2D( u_FillSampler0, texCoord );
	P_COLOR vec4 blend = texture2D( u_FillSampler1, texCoord );
	P_COLOR vec3 b = base.a > 0.0 ? base.rgb / base.a : vec3( 0.0 );
	P_COLOR vec3 s = blend.a > 0.0 ? blend.rgb / blend.a : vec3( 0.0 );
	P_COLOR float alpha = base.a + blend.a - base.a * blend.a;
	P_COLOR vec4 blended = vec4( clamp( Blend( b, s ), 0.0, 1.0 ) * alpha, alpha );
	return OrvaneColorScale( mix( base, blended, v_UserData.x ) );
}
]]

return kernel
