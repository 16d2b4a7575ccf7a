-- Crystallize: Voronoi cells, each filled with the colour at its seed.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "crystallize"

kernel.vertexData =
{
	{ name = "numTiles", default = 16, index = 0 },
}

kernel.fragment = [[
P_RANDOM float Random( P_RANDOM vec2 p )
{
	return fract( sin( dot( p, vec2( 12.9898, 78.233 ) ) ) * 43758.5453 );
}
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV float tiles = max( v_UserData.x, 1.0 );
	P_UV vec2 cell = floor( texCoord * tiles );
	P_UV vec2 nearest = texCoord;
	P_UV float best = 1e9;
	for ( int y = -1; y <= 1; y++ )
	{
		for ( int x = -1; x <= 1; x++ )
		{
			P_UV vec2 neighbour = cell + vec2( float( x ), float( y ) );
			P_UV vec2 seed = ( neighbour + vec2( Random( neighbour ), Random( neighbour + 17.0 ) ) ) / tiles;
			P_UV float d = distance( seed, texCoord );
			if ( d < best )
			{
				best = d;
				nearest = seed;
			}
		}
	}
	return OrvaneColorScale( texture2D( u_FillSampler0, clamp( nearest, 0.0, 1.0 ) ) );
}
]]

return kernel
