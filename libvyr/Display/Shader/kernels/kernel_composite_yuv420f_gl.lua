-- Full-range YUV 4:2:0 to RGB with the BT.709 matrix: Y in the base, U and V in the blend.
local kernel = {}

kernel.language = "glsl"
kernel.category = "composite"
kernel.name = "yuv420f"

kernel.fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR float y = texture2D( u_FillSampler0, texCoord ).r;
	P_COLOR vec2 uv = texture2D( u_FillSampler1, texCoord ).rg - 0.5;
	P_COLOR vec3 rgb = vec3( y + 1.5748 * uv.y, y - 0.1873 * uv.x - 0.4681 * uv.y, y + 1.8556 * uv.x );
	return OrvaneColorScale( vec4( clamp( rgb, 0.0, 1.0 ), 1.0 ) );
}
]]

return kernel
