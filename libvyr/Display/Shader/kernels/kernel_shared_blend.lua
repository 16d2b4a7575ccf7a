-- GLSL helper functions that several composite kernels share, as text to put before their own.
local shared = {}

-- Lum, ClipColor, SetLum, Sat and SetSat: the non-separable blends (hue, saturation, colour, luminosity).
shared.luminosityHelpers = [[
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
]]

-- Burn, Dodge and Vivid: colour burn, colour dodge, vivid light and hard mix.
shared.burnDodgeHelpers = [[
P_COLOR float Burn( P_COLOR float b, P_COLOR float s )
{
	return s <= 0.0 ? 0.0 : max( 1.0 - ( 1.0 - b ) / s, 0.0 );
}

P_COLOR float Dodge( P_COLOR float b, P_COLOR float s )
{
	return s >= 1.0 ? 1.0 : min( b / ( 1.0 - s ), 1.0 );
}

P_COLOR float Vivid( P_COLOR float b, P_COLOR float s )
{
	return s < 0.5 ? Burn( b, 2.0 * s ) : Dodge( b, 2.0 * ( s - 0.5 ) );
}
]]

return shared
