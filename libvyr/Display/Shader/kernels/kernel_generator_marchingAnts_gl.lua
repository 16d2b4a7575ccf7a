-- Marching ants: a dashed outline that moves with time.
local kernel = {}

kernel.language = "glsl"
kernel.category = "generator"
kernel.name = "marchingAnts"

kernel.isTimeDependent = true

kernel.vertex = [[
P_POSITION vec2 VertexKernel( P_POSITION vec2 position )
{
	return position;
}
]]

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_UV vec2 p = texCoord / u_TexelSize.xy;
	P_UV vec2 size = 1.0 / u_TexelSize.xy;
	P_UV float border = min( min( p.x, size.x - p.x ), min( p.y, size.y - p.y ) );
	P_DEFAULT float dash = 6.0 / max( u_ContentScale.x, 0.0001 );
	P_DEFAULT float phase = mod( p.x + p.y - u_TotalTime * 2.0 * dash, 2.0 * dash );
	P_COLOR vec3 ink = vec3( step( dash, phase ) );
	P_COLOR float onBorder = 1.0 - step( 1.0 / max( u_ContentScale.x, 0.0001 ), border );
	return OrvaneColorScale( vec4( ink * onBorder, onBorder ) );
}
]]

return kernel
