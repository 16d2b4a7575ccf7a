-- Colour dodge: the base brightened by the blend.
local kernel = {}
local shared = require "kernel_shared_blend"

kernel.language = "glsl"
kernel.category = "composite"
kernel.name = "colorDodge"

kernel.vertexData =
{
	{ name = "alpha", default = 1, index = 0 },
}

kernel.fragment = shared.burnDodgeHelpers .. [[
P_COLOR float BlendChannel( P_COLOR float b, P_COLOR float s )
{
	return Dodge( b, s );
}

P_COLOR vec3 Blend( P_COLOR vec3 b, P_COLOR vec3 s )
{
	return vec3( BlendChannel( b.r, s.r ), BlendChannel( b.g, s.g ), BlendChannel( b.b, s.b ) );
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
