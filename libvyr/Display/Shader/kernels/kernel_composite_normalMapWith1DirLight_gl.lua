-- The base lit by one directional light, with the blend as its normal map.
local kernel = {}

kernel.language = "glsl"
kernel.category = "composite"
kernel.name = "normalMapWith1DirLight"

kernel.uniformData =
{
	{ name = "dirLightColor", type = "vec4", default = { 1, 1, 1, 1 }, index = 0 },
	{ name = "dirLightDirection", type = "vec3", default = { 1, 0, 0 }, index = 1 },
	{ name = "ambientLightIntensity", type = "scalar", default = 0, index = 2 },
}

kernel.vertex = [[
P_POSITION vec2 VertexKernel( P_POSITION vec2 position )
{
	return position;
}
]]

kernel.fragment = [[
uniform P_COLOR vec4 u_UserData0; // dirLightColor
uniform P_DEFAULT vec3 u_UserData1; // dirLightDirection
uniform P_DEFAULT float u_UserData2; // ambientLightIntensity

P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 base = texture2D( u_FillSampler0, texCoord );
	P_NORMAL vec3 normal = normalize( texture2D( u_FillSampler1, texCoord ).rgb * 2.0 - 1.0 );
	P_NORMAL vec3 toLight = length( u_UserData1 ) > 0.0 ? normalize( u_UserData1 ) : vec3( 0.0, 0.0, 1.0 );
	P_COLOR vec3 light = u_UserData0.rgb * u_UserData0.a * max( dot( normal, toLight ), 0.0 ) + u_UserData2;
	return OrvaneColorScale( vec4( clamp( base.rgb * light, 0.0, base.a ), base.a ) );
}
]]

return kernel
