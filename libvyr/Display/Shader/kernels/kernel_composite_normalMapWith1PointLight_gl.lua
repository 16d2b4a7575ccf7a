-- The base lit by one point light with attenuation, with the blend as its normal map.
local kernel = {}

kernel.language = "glsl"
kernel.category = "composite"
kernel.name = "normalMapWith1PointLight"

kernel.uniformData =
{
	{ name = "pointLightColor", type = "vec4", default = { 1, 1, 1, 1 }, index = 0 },
	{ name = "pointLightPos", type = "vec3", default = { 1, 0, 0 }, index = 1 },
	{ name = "ambientLightIntensity", type = "scalar", default = 0, index = 2 },
	{ name = "attenuationFactors", type = "vec3", default = { 0.4, 3, 20 }, index = 3 },
}

kernel.vertex = [[
P_POSITION vec2 VertexKernel( P_POSITION vec2 position )
{
	return position;
}
]]

kernel.fragment = [[
uniform P_COLOR vec4 u_UserData0; // pointLightColor
uniform P_DEFAULT vec3 u_UserData1; // pointLightPos
uniform P_DEFAULT float u_UserData2; // ambientLightIntensity
uniform P_DEFAULT vec3 u_UserData3; // attenuationFactors

P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 base = texture2D( u_FillSampler0, texCoord );
	P_NORMAL vec3 normal = normalize( texture2D( u_FillSampler1, texCoord ).rgb * 2.0 - 1.0 );
	// The light's x and y are in texture coordinates, its z the height above the surface.
	P_NORMAL vec3 toLight = u_UserData1 - vec3( texCoord, 0.0 );
	P_DEFAULT float d = length( toLight );
	P_DEFAULT float attenuation = 1.0 / max( dot( u_UserData3, vec3( 1.0, d, d * d ) ), 0.0001 );
	P_DEFAULT float diffuse = d > 0.0 ? max( dot( normal, toLight / d ), 0.0 ) : 1.0;
	P_COLOR vec3 light = u_UserData0.rgb * u_UserData0.a * diffuse * attenuation + u_UserData2;
	return OrvaneColorScale( vec4( clamp( base.rgb * light, 0.0, base.a ), base.a ) );
}
]]

return kernel
